# What is installed besides the programs and their manual pages (each
# program installs its own, see suite.cmake), and the Debian package made of
# it all: cpack -G DEB in the build tree. The package's library dependencies
# are found by dpkg-shlibdeps (dpkg-dev) from what the installed files link,
# so an added program, or a module the programs load, needs only its
# install() rule; a library of the suite's own that they link would also
# need its folder in CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS.
if(FX_GZIP)
  set(overview ${FX_MAN_DIR}/man7/fractal-suite.7.gz)
  add_custom_command(OUTPUT ${overview}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FX_MAN_DIR}/man7
    COMMAND ${FX_GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/fractal-suite.7 > ${overview}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/fractal-suite.7 VERBATIM)
  add_custom_target(fractal_suite_man ALL DEPENDS ${overview})
  install(FILES ${overview} DESTINATION share/man/man7)
else()
  install(FILES docs/fractal-suite.7 DESTINATION share/man/man7)
endif()
install(FILES README.md DESTINATION share/doc/fractal-suite)
install(DIRECTORY docs/gallery DESTINATION share/doc/fractal-suite/docs)
install(DIRECTORY examples/ DESTINATION share/doc/fractal-suite/examples)

set(CPACK_PACKAGE_NAME fractal-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "twenty-three small fractal programs of a 1980s personal computer, revived")
set(CPACK_PACKAGE_DESCRIPTION "Mandelbrot-type and Julia sets, Newton's basins, height maps and their relief,
drawn exactly as on a 640 x 400, 16-colour screen: the same prompts, the same
arithmetic, the same pictures bit for bit, saved as plane files and PNG.")
set(CPACK_PACKAGE_CONTACT "Fractal suite maintainers <fractal-suite@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
