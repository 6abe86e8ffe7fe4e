# vorn_module(NAME DEPS <libs...> [TEST_DEPS <libs...>] [QT_TESTS] [OBJECTS])
#
# One folder, one static library named vorn_NAME made of every *.cpp of the folder that is not a
# test; with OBJECTS they are compiled once into the object library vorn_NAME_objects, of which
# the static library is made and which a program can link without the library (a program the
# library itself depends on); every *_test.cpp of the folder goes into one test executable NAME_tests whose cases CTest
# discovers when it runs (so that GUI tests list themselves under the display of the test run).
# QT_TESTS gives the test executable a main() that creates a QApplication. Both mains put the
# processing context back to its start state before every test.
function(vorn_module name)
  cmake_parse_arguments(M "QT_TESTS;OBJECTS" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${sources})
  list(FILTER lib_sources EXCLUDE REGEX "_test\\.cpp$")
  set(test_sources ${sources})
  list(FILTER test_sources INCLUDE REGEX "_test\\.cpp$")

  if(lib_sources AND M_OBJECTS)
    add_library(vorn_${name}_objects OBJECT ${lib_sources})
    target_include_directories(vorn_${name}_objects PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vorn_${name}_objects PUBLIC ${M_DEPS})
    add_library(vorn_${name} STATIC)
    target_link_libraries(vorn_${name} PUBLIC vorn_${name}_objects)
  elseif(lib_sources)
    add_library(vorn_${name} STATIC ${lib_sources})
    target_include_directories(vorn_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vorn_${name} PUBLIC ${M_DEPS})
  else()
    add_library(vorn_${name} INTERFACE)
    target_include_directories(vorn_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vorn_${name} INTERFACE ${M_DEPS})
  endif()

  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    if(M_QT_TESTS)
      target_link_libraries(${name}_tests PRIVATE vorn_qt_test_main)
    else()
      target_link_libraries(${name}_tests PRIVATE vorn_test_main)
    endif()
    target_link_libraries(${name}_tests PRIVATE vorn_${name} vorn_testing ${M_TEST_DEPS}
                          GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
