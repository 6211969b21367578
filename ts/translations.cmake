# Compiles the program's translations into DST and places the toolkit's own translation
# for each shipped language beside them as qt_linux_<lang>.qm.
file(GLOB ts_files ${SRC}/sealpad_*.ts)
foreach(ts ${ts_files})
  get_filename_component(base ${ts} NAME_WE)
  execute_process(COMMAND ${LRELEASE} -silent ${ts} -qm ${DST}/${base}.qm)
  string(REPLACE "sealpad_" "" lang ${base})
  foreach(dir /usr/share/qt6/translations)
    if(EXISTS ${dir}/qtbase_${lang}.qm)
      configure_file(${dir}/qtbase_${lang}.qm ${DST}/qt_linux_${lang}.qm COPYONLY)
    endif()
  endforeach()
endforeach()
