# Copies the data folders (style sheet, help pages) into the application directory.
foreach(dir css help)
  file(MAKE_DIRECTORY ${DST}/${dir})
  if(IS_DIRECTORY ${SRC}/${dir})
    file(COPY ${SRC}/${dir}/ DESTINATION ${DST}/${dir})
  endif()
endforeach()
