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

# vx_test(name DEPENDS lib... [DESKTOP]): one GoogleTest executable of the calling folder's
# *Test.cpp files. Desktop tests get the "desktop" label and run inside scripts/desktop-session.
function(vx_test name)
  cmake_parse_arguments(ARG "DESKTOP" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE vx_pch ${ARG_DEPENDS} vx_testsupport GTest::gtest GTest::gmock)
  vx_use_pch(${name})
  if(ARG_DESKTOP)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS desktop RUN_SERIAL TRUE TIMEOUT 600)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  endif()
endfunction()
