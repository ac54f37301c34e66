# Each library and test program compiles its files in batches of VX_UNITY_BATCH, one translation
# unit per batch: the Qt, QCoro and GoogleTest templates a folder shares are then instantiated and
# compiled once per batch instead of once per file. Names at file scope (anonymous namespaces,
# statics) are shared within a batch; a file whose names clash with a neighbour's is compiled alone
# with vx_compile_alone.
option(VX_UNITY_BUILD "Compile each folder's files in batches" ON)
set(VX_UNITY_BATCH 32 CACHE STRING "Files per batch of a unity build")

function(vx_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${VX_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${VX_UNITY_BATCH})
  if(VX_UNITY_BUILD)
    # A batch includes its files like headers, so GCC takes each test fixture or coroutine frame
    # that uses an anonymous namespace for a header's.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# vx_compile_alone(file...): files of the calling folder that stay out of its batches.
function(vx_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# vx_library(name DEPENDS lib...): a static library of every source file in the calling folder.
# Dependencies point down the layers only (scripts/check-layers enforces it).
function(vx_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  add_library(${name} STATIC ${sources})
  vx_unity(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# vx_test(name DEPENDS lib... [DESKTOP] [SESSION_ARGS arg...]): one GoogleTest executable of the calling
# folder's files. Unit tests run on Qt's offscreen platform. Desktop tests get the "desktop" label, run
# one at a time, and each runs inside its own scripts/desktop-session (SESSION_ARGS such as --compositor
# or --tray are passed to it).
function(vx_test name)
  cmake_parse_arguments(ARG "DESKTOP" "" "DEPENDS;SESSION_ARGS" ${ARGN})
  if(ARG_DESKTOP AND NOT VX_DESKTOP_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  add_executable(${name} ${sources})
  vx_unity(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} vx_testsupport)
  set(env "ASAN_OPTIONS=detect_leaks=0;VX_SOURCE_DIR=${PROJECT_SOURCE_DIR};VX_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(ARG_DESKTOP)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/desktop-session ${ARG_SESSION_ARGS} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS desktop RUN_SERIAL TRUE TIMEOUT 900 ENVIRONMENT "${env}")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env}")
  endif()
endfunction()
