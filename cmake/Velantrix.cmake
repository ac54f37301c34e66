# One shared precompiled header for every target. Every target links vx_pch so that
# they all see the same Qt definitions and the header can be reused.
add_library(vx_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(vx_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Svg Qt6::DBus QCoro6::Core)

target_precompile_headers(vx_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
target_include_directories(vx_pch PUBLIC ${PROJECT_SOURCE_DIR}/src)

function(vx_use_pch target)
  target_precompile_headers(${target} REUSE_FROM vx_pch)
endfunction()

# vx_library(name DEPENDS lib...): a static library of every source file in the calling folder.
function(vx_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC vx_pch ${ARG_DEPENDS})
  vx_use_pch(${name})
endfunction()

# vx_test(name DEPENDS lib... [DESKTOP] [SESSION_ARGS arg...]): one GoogleTest executable of the calling
# folder's files. Unit tests run on Qt's offscreen platform. Desktop tests get the "desktop" label, run
# one at a time, and each runs inside its own scripts/desktop-session (SESSION_ARGS such as --compositor
# or --tray are passed to it).
function(vx_test name)
  cmake_parse_arguments(ARG "DESKTOP" "" "DEPENDS;SESSION_ARGS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE vx_pch ${ARG_DEPENDS} vx_testsupport GTest::gtest GTest::gmock)
  vx_use_pch(${name})
  if(ARG_DESKTOP)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/desktop-session ${ARG_SESSION_ARGS} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS desktop RUN_SERIAL TRUE TIMEOUT 900
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;VX_SOURCE_DIR=${PROJECT_SOURCE_DIR};VX_BINARY_DIR=${PROJECT_BINARY_DIR}")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 600
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;VX_SOURCE_DIR=${PROJECT_SOURCE_DIR};VX_BINARY_DIR=${PROJECT_BINARY_DIR}")
  endif()
endfunction()
