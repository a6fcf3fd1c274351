# Installs the build into a fresh prefix, as a packager does, and checks that every file lands
# where it belongs and that the installed programs run.
# Takes -DBUILD_DIR=, -DSOURCE_DIR=, -DPREFIX= and -DVERSION=.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected bin/mme bin/mmetool share/doc/mme/README.md)
file(GLOB pages RELATIVE "${SOURCE_DIR}/man" "${SOURCE_DIR}/man/*.1")
foreach(page ${pages})
  list(APPEND expected share/man/man1/${page})
endforeach()
foreach(file ${expected})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

foreach(program mme mmetool)
  execute_process(COMMAND "${PREFIX}/bin/${program}" --version OUTPUT_VARIABLE out)
  if(NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "installed ${program} --version says: ${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
