# Emscripten sees only its own sysroot; the header-only libraries it needs (and nothing else of
# /usr/include) are linked into one folder of the build tree.
set(SB_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${SB_WEB_INCLUDE})
foreach(lib nlohmann tweeny stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${SB_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()

add_library(sb_web_headers INTERFACE)
target_include_directories(sb_web_headers SYSTEM INTERFACE ${SB_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS sb_web_headers)
set(TWEENY_INCLUDE_DIR ${SB_WEB_INCLUDE})
set(STB_INCLUDE_DIR ${SB_WEB_INCLUDE})
add_compile_options(-Wno-deprecated-experimental-coroutine)  # the only coroutines its libc++ has
