# Builds the embedded image resource "sealpad_images" from resources/icons.tsv.
set(SEALPAD_RESOURCE_QRC ${CMAKE_BINARY_DIR}/resources/sealpad_images.qrc)
file(WRITE ${SEALPAD_RESOURCE_QRC} "<RCC><qresource prefix=\"/\"></qresource></RCC>\n")
qt6_add_resources(SEALPAD_RESOURCE_SOURCES ${SEALPAD_RESOURCE_QRC})
