# Cross builds have no GoogleTest for the target system to find: build it
# from the sources Debian ships (package googletest), no download, and let
# find_package(GTest) resolve to that build.
include(FetchContent)
set(TOLVEX_GOOGLETEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest sources to build for the target system")
if(NOT EXISTS ${TOLVEX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${TOLVEX_GOOGLETEST_SOURCE}: "
                      "install the Debian package googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR ${TOLVEX_GOOGLETEST_SOURCE}
                     OVERRIDE_FIND_PACKAGE)
FetchContent_MakeAvailable(GTest)
# GoogleMock only when a test program links it.
foreach(target gmock gmock_main)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endforeach()
