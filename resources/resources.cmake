# Builds the embedded image resource "sealpad_images" from resources/icons.tsv.
#
# Each line of icons.tsv names one image by its resource name, where it comes from and what it
# shows (name <TAB> source <TAB> description; empty lines and lines starting with "#" are
# skipped). Sources:
#   svg:FILE.svg            resources/svg/FILE.svg rendered at the size its <svg> element gives
#   svg:FILE.svg@WxH        the same, rendered at W x H pixels
#   adwaita:SIZE/DIR/F.png  a PNG of the installed Adwaita icon theme, copied as it is
# At build time the images are rendered or copied into ${CMAKE_BINARY_DIR}/resources/img under
# their resource names, and the generated sealpad_images.qrc lists each one under prefix "/".
# The program registers it with Q_INIT_RESOURCE(sealpad_images).

set(SEALPAD_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SEALPAD_RESOURCE_TABLE ${SEALPAD_RESOURCE_DIR}/icons.tsv)
set(SEALPAD_RESOURCE_OUT ${CMAKE_BINARY_DIR}/resources)
set(SEALPAD_RESOURCE_QRC ${SEALPAD_RESOURCE_OUT}/sealpad_images.qrc)
set(SEALPAD_ADWAITA_DIR /usr/share/icons/Adwaita CACHE PATH
    "Root of the Adwaita icon theme that some embedded images are copied from")

find_program(SEALPAD_RSVG_CONVERT rsvg-convert)
if(NOT SEALPAD_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: it renders the images in resources/svg. "
                      "Install Debian's librsvg2-bin (scripts/setup.sh does).")
endif()
if(NOT EXISTS ${SEALPAD_RESOURCE_TABLE})
  message(FATAL_ERROR "The image table ${SEALPAD_RESOURCE_TABLE} is missing.")
endif()

# A changed table runs the configure step again, which rewrites the qrc when the set of images
# changed; every image also depends on the table, so a changed source or size is rebuilt.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SEALPAD_RESOURCE_TABLE})

file(STRINGS ${SEALPAD_RESOURCE_TABLE} _sealpad_res_lines ENCODING UTF-8)
set(_sealpad_res_qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
set(_sealpad_res_outputs)
set(_sealpad_res_names)
set(_sealpad_res_lineno 0)
foreach(_line IN LISTS _sealpad_res_lines)
  math(EXPR _sealpad_res_lineno "${_sealpad_res_lineno} + 1")
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)$")
    message(FATAL_ERROR "${SEALPAD_RESOURCE_TABLE}:${_sealpad_res_lineno}: expected "
                        "\"name<TAB>source<TAB>description\", found \"${_line}\".")
  endif()
  set(_name ${CMAKE_MATCH_1})
  set(_source ${CMAKE_MATCH_2})
  if(NOT _name MATCHES "^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*\\.[a-z]+$")
    message(FATAL_ERROR "${SEALPAD_RESOURCE_TABLE}:${_sealpad_res_lineno}: "
                        "\"${_name}\" is not a valid resource name.")
  endif()
  if(_name IN_LIST _sealpad_res_names)
    message(FATAL_ERROR "${SEALPAD_RESOURCE_TABLE}:${_sealpad_res_lineno}: "
                        "the resource \"${_name}\" is listed twice.")
  endif()
  list(APPEND _sealpad_res_names ${_name})
  set(_out ${SEALPAD_RESOURCE_OUT}/img/${_name})
  get_filename_component(_outdir ${_out} DIRECTORY)

  if(_source MATCHES "^svg:([A-Za-z0-9_./-]+\\.svg)(@([0-9]+)x([0-9]+))?$")
    set(_file ${SEALPAD_RESOURCE_DIR}/svg/${CMAKE_MATCH_1})
    set(_size)
    if(CMAKE_MATCH_2)
      set(_size --width ${CMAKE_MATCH_3} --height ${CMAKE_MATCH_4})
    endif()
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "${SEALPAD_RESOURCE_TABLE}:${_sealpad_res_lineno}: the image "
                          "\"${_name}\" is drawn in ${_file}, which does not exist.")
    endif()
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_outdir}
      COMMAND ${SEALPAD_RSVG_CONVERT} --format png ${_size} --output ${_out} ${_file}
      DEPENDS ${_file} ${SEALPAD_RESOURCE_TABLE}
      COMMENT "Rendering image ${_name}"
      VERBATIM)
  elseif(_source MATCHES "^adwaita:([A-Za-z0-9_./+-]+\\.png)$")
    set(_file ${SEALPAD_ADWAITA_DIR}/${CMAKE_MATCH_1})
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "${SEALPAD_RESOURCE_TABLE}:${_sealpad_res_lineno}: the image "
                          "\"${_name}\" comes from ${_file}, which does not exist. "
                          "Install Debian's adwaita-icon-theme (scripts/setup.sh does).")
    endif()
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_outdir}
      COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${_out}
      DEPENDS ${_file} ${SEALPAD_RESOURCE_TABLE}
      COMMENT "Copying image ${_name}"
      VERBATIM)
  else()
    message(FATAL_ERROR "${SEALPAD_RESOURCE_TABLE}:${_sealpad_res_lineno}: unknown source "
                        "\"${_source}\" (expected svg:FILE.svg, svg:FILE.svg@WxH or "
                        "adwaita:PATH.png).")
  endif()
  list(APPEND _sealpad_res_outputs ${_out})
  string(APPEND _sealpad_res_qrc "  <file alias=\"${_name}\">img/${_name}</file>\n")
endforeach()
string(APPEND _sealpad_res_qrc "</qresource>\n</RCC>\n")
if(NOT _sealpad_res_names)
  message(FATAL_ERROR "${SEALPAD_RESOURCE_TABLE} lists no image.")
endif()

# Written only when its content changes, so an unchanged set of images does not run rcc again.
file(CONFIGURE OUTPUT ${SEALPAD_RESOURCE_QRC} CONTENT "${_sealpad_res_qrc}" @ONLY)

# rcc's command depends on every file the qrc lists, i.e. on the outputs above.
qt6_add_resources(SEALPAD_RESOURCE_SOURCES ${SEALPAD_RESOURCE_QRC})
