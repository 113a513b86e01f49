# Installation and the Debian package (cpack -G DEB in a build tree, or
# `cmake --workflow --preset package`). The layers' libraries are private to the program: they go
# in the architecture's private folder /usr/lib/<triplet>/tavrin (out of the linker's search
# path, so the package needs no ldconfig), found through the executables' RUNPATH.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TAVRIN_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/tavrin)
else()
  set(TAVRIN_PRIVATE_LIBDIR lib/tavrin)
endif()
# Packaging installs what is built; it never starts a build of its own (the package test runs
# inside the test run).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set_target_properties(tavrin tavrin-admin PROPERTIES INSTALL_RPATH "$ORIGIN/../${TAVRIN_PRIVATE_LIBDIR}")
set_target_properties(${TAVRIN_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

# The version of the changelog's latest entry is the program's; its date is the release's.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog _tavrin_changelog)
list(GET _tavrin_changelog 0 _tavrin_latest)
if(NOT _tavrin_latest MATCHES "^tavrin \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/changelog: the first line is not an entry: ${_tavrin_latest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's latest entry is ${CMAKE_MATCH_1}, the project's version ${PROJECT_VERSION}: "
                      "add an entry for the new version")
endif()
foreach(line IN LISTS _tavrin_changelog)
  if(line MATCHES "^ -- .*>  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
    set(_day ${CMAKE_MATCH_1})
    set(_year ${CMAKE_MATCH_3})
    set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND _months ${CMAKE_MATCH_2} _month)
    math(EXPR _month "${_month} + 1" OUTPUT_FORMAT DECIMAL)
    string(LENGTH "${_month}" _len)
    if(_len EQUAL 1)
      set(_month "0${_month}")
    endif()
    string(LENGTH "${_day}" _len)
    if(_len EQUAL 1)
      set(_day "0${_day}")
    endif()
    set(TAVRIN_RELEASE_DATE "${_year}-${_month}-${_day}")
    break()
  endif()
endforeach()
set(TAVRIN_METAINFO ${CMAKE_BINARY_DIR}/packaging/br.com.tavrin.estoque.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/br.com.tavrin.estoque.metainfo.xml.in ${TAVRIN_METAINFO} @ONLY)

# Debian keeps manual pages and changelogs compressed, without a time stamp.
set(TAVRIN_PACKAGE_FILES)
function(tavrin_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(TAVRIN_PACKAGE_FILES ${TAVRIN_PACKAGE_FILES} ${output} PARENT_SCOPE)
endfunction()
foreach(page tavrin tavrin-admin)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 ${CMAKE_BINARY_DIR}/packaging/${page}.1 @ONLY)
  tavrin_gzip(${CMAKE_BINARY_DIR}/packaging/${page}.1 ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
endforeach()
tavrin_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(tavrin_package_files ALL DEPENDS ${TAVRIN_PACKAGE_FILES})

install(TARGETS tavrin tavrin-admin RUNTIME DESTINATION bin)
install(TARGETS ${TAVRIN_LIBRARIES} LIBRARY DESTINATION ${TAVRIN_PRIVATE_LIBDIR} NAMELINK_SKIP
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES db/schema.sql DESTINATION share/tavrin)
install(FILES README.md DESTINATION share/doc/tavrin)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/tavrin)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tavrin.1.gz ${CMAKE_BINARY_DIR}/packaging/tavrin-admin.1.gz
        DESTINATION share/man/man1)
install(FILES packaging/tavrin.desktop DESTINATION share/applications)
install(FILES ${TAVRIN_METAINFO} DESTINATION share/metainfo)
install(FILES packaging/tavrin.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size IN LISTS TAVRIN_ICON_SIZES)
  install(FILES ${TAVRIN_ICON_DIR}/${size}x${size}/tavrin.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Equipe Tavrin <equipe@tavrin.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Controle de Estoque para pequenas empresas")
set(CPACK_PACKAGE_DESCRIPTION "Cadastro de produtos, ficha de estoque, notas de entrada e saída, pedidos de
compra, kits, relatórios de estoque, etiquetas e exportação para planilha,
num banco de dados Firebird local ou compartilhado por vários computadores.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME tavrin)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tavrin.com.br/")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The debugging symbols go into a package of their own (tavrin-dbgsym_VERSION_amd64.ddeb);
# CPack strips the binaries of tavrin itself once it has copied them out (installing them
# stripped would leave nothing to copy).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Library dependencies with the versions the build needs, read from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")
# What the program loads or starts at run time: the embedded engine and gbak, the
# window-system plugins, Qt's own Portuguese texts and the fonts.
set(TAVRIN_DEB_DEPENDS
  qt6-qpa-plugins qt6-translations-l10n
  firebird3.0-server-core firebird3.0-utils
  fonts-liberation fonts-dejavu-core)
list(JOIN TAVRIN_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-calculator")
include(CPack)
