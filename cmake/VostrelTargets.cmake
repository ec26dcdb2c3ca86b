# Helpers shared by every layer's CMakeLists.txt.

option(VOSTREL_WERROR "Treat compiler warnings as errors" OFF)

# MinGW programs carry their runtime (libstdc++, libgcc, winpthreads) so that they run from any
# folder without DLLs beside them; a program linked with Qt takes the runtime DLLs that Qt's own
# DLLs use instead, so that one C++ runtime serves the process (vostrel_gui says so through
# VOSTREL_SHARED_RUNTIME to everything that links it).
if(MINGW)
  add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:VOSTREL_SHARED_RUNTIME>>>:-static>")
endif()

# The warnings every target of the project builds with; VOSTREL_WERROR makes them errors.
function(vostrel_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(VOSTREL_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
    -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
  if(VOSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The editor's Windows resource script (icon and version), written into the build folder; its
# path goes to the named variable.
function(vostrel_windows_resources out)
  set(VOSTREL_ICON ${PROJECT_SOURCE_DIR}/gui/resources/vostrel.ico)
  set(script ${PROJECT_BINARY_DIR}/generated/vostrel.rc)
  configure_file(${PROJECT_SOURCE_DIR}/gui/resources/vostrel.rc.in ${script} @ONLY)
  set(${out} ${script} PARENT_SCOPE)
endfunction()
