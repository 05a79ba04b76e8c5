option(PROJECT_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

include(${CMAKE_CURRENT_LIST_DIR}/product_settings.cmake)

# Compile and link settings shared by every target of the project.
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra
  # A name that hides another, and a class with virtual functions whose destructor is not, are
  # faults in every build, the tests' included.
  -Wshadow -Wnon-virtual-dtor -Werror=shadow -Werror=non-virtual-dtor
  # Sources are UTF-8; narrow literals are program text in code page 936.
  -finput-charset=UTF-8 -fexec-charset=GBK
  $<$<BOOL:${PROJECT_WARNINGS_AS_ERRORS}>:-Werror>
  # Each function and object in a section of its own, so that the linker drops what nothing uses.
  -ffunction-sections -fdata-sections
  # The shipped build is optimised for size: the program has a size budget, and its drawing
  # runs mostly in GDI+. (After the build type's flags, so that it wins over their -O3.)
  $<$<CONFIG:Release>:-Os>)
target_compile_definitions(project_options INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX STRICT _WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0800)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_options(project_options INTERFACE -static -static-libgcc -static-libstdc++ -Wl,--gc-sections)

# project_module(<name> SOURCES ... [LIBS ...]): one folder's static library.
function(project_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC project_options ${ARG_LIBS})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/delay_imports.cmake)
