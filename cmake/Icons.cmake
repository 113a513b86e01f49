# The program's icon: the SVG of packaging/ rendered at build time to the PNG sizes of the
# desktop's icon theme. The same PNGs go into the package and into a Qt resource that gives
# every window its icon (tavrin_icons_resource(VAR) sets VAR to the generated source).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(TAVRIN_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/tavrin.svg)
set(TAVRIN_ICON_SIZES 16 32 48 64 128 256)
set(TAVRIN_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TAVRIN_ICON_PNGS)
set(_tavrin_qrc_files)
foreach(size IN LISTS TAVRIN_ICON_SIZES)
  set(png ${TAVRIN_ICON_DIR}/${size}x${size}/tavrin.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVRIN_ICON_DIR}/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${png} ${TAVRIN_ICON_SVG}
    DEPENDS ${TAVRIN_ICON_SVG}
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND TAVRIN_ICON_PNGS ${png})
  string(APPEND _tavrin_qrc_files "    <file alias=\"tavrin-${size}.png\">${png}</file>\n")
endforeach()
file(WRITE ${TAVRIN_ICON_DIR}/icons.qrc.new
  "<RCC>\n  <qresource prefix=\"/icons\">\n${_tavrin_qrc_files}  </qresource>\n</RCC>\n")
file(COPY_FILE ${TAVRIN_ICON_DIR}/icons.qrc.new ${TAVRIN_ICON_DIR}/icons.qrc ONLY_IF_DIFFERENT)

function(tavrin_icons_resource out)
  set(cpp ${TAVRIN_ICON_DIR}/qrc_icons.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt6::rcc --name tavrin_icons --output ${cpp} ${TAVRIN_ICON_DIR}/icons.qrc
    DEPENDS ${TAVRIN_ICON_PNGS} ${TAVRIN_ICON_DIR}/icons.qrc
    COMMENT "Icon resource"
    VERBATIM)
  set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON)
  set(${out} ${cpp} PARENT_SCOPE)
endfunction()
