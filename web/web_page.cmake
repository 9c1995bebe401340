# The page: the game compiled to WebAssembly beside our own HTML, manifest, icons and service worker,
# all in one folder of static files (${SB_WEB_DIST}).
set(SB_WEB_DIST ${CMAKE_BINARY_DIR}/dist)
set(SB_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
if(NOT EXISTS ${SB_WEB_FONT})
  message(FATAL_ERROR "${SB_WEB_FONT} is missing: run scripts/setup")
endif()

file(GLOB sb_web_srcs CONFIGURE_DEPENDS frontend/*.cpp frontend/web/*.cpp)
list(FILTER sb_web_srcs EXCLUDE REGEX "frontend/(game_window|window_app)\\.cpp$")
add_executable(switchback ${sb_web_srcs} tools/sound_synth.cpp)
target_include_directories(switchback PRIVATE ${CMAKE_SOURCE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(switchback PRIVATE sb_game)
set_target_properties(switchback PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SB_WEB_DIST} SUFFIX ".js")

set(sb_web_pre ${CMAKE_SOURCE_DIR}/web/switchback_pre.js)
target_link_options(switchback PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=_main,_switchback_state
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString
  -lidbfs.js -lopenal
  --pre-js ${sb_web_pre}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/settings.json@/assets/settings.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/balls@/assets/balls"
  "SHELL:--preload-file ${SB_WEB_FONT}@${SB_WEB_FONT}")
set_property(TARGET switchback APPEND PROPERTY LINK_DEPENDS ${sb_web_pre})

# The static files beside the program, and a service worker whose cache name follows their contents.
add_custom_command(TARGET switchback POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/web -DDIST=${SB_WEB_DIST} -P ${CMAKE_SOURCE_DIR}/web/finish_page.cmake
  VERBATIM)
