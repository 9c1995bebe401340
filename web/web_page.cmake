# The page: the game compiled to WebAssembly beside our own HTML, manifest, icons and service worker,
# all in one folder of static files (${SB_WEB_DIST}).
set(SB_WEB_DIST ${CMAKE_BINARY_DIR}/dist)
set(SB_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
if(NOT EXISTS ${SB_WEB_FONT})
  message(FATAL_ERROR "${SB_WEB_FONT} is missing: run scripts/setup")
endif()
find_program(NODE_EXECUTABLE node REQUIRED)

# The font cut down to the letters the game draws (ASCII, Latin-1, Latin Extended-A): a fraction
# of the download.
set(sb_web_font ${CMAKE_BINARY_DIR}/fonts/latin.ttf)
add_custom_command(OUTPUT ${sb_web_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/font_subset.js ${SB_WEB_FONT} ${sb_web_font}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/font_subset.js VERBATIM)
add_custom_target(sb_web_font DEPENDS ${sb_web_font})

# The window's front end minus what only a desktop window has; a file of frontend/web/ stands in for
# the one of the same name in frontend/ (not frontend/web/sdk/: that is the sdk library's).
file(GLOB sb_web_srcs CONFIGURE_DEPENDS frontend/*.cpp)
file(GLOB sb_web_own CONFIGURE_DEPENDS frontend/web/*.cpp)
list(FILTER sb_web_srcs EXCLUDE REGEX "frontend/(game_window|window_app|glfw_clipboard)\\.cpp$")
foreach(own ${sb_web_own})
  get_filename_component(name ${own} NAME)
  list(REMOVE_ITEM sb_web_srcs ${CMAKE_SOURCE_DIR}/frontend/${name})
endforeach()
list(APPEND sb_web_srcs ${sb_web_own})
add_executable(switchback ${sb_web_srcs})
target_include_directories(switchback PRIVATE ${CMAKE_SOURCE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(switchback PRIVATE sb_game)
set_target_properties(switchback PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SB_WEB_DIST} SUFFIX ".js")

set(sb_web_pre ${CMAKE_SOURCE_DIR}/web/switchback_pre.js)
set(sb_board_pre ${CMAKE_SOURCE_DIR}/web/board_pre.js)  # the page's key and its runs' way to the board
target_link_options(switchback PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=_main,_switchback_state,_switchback_end_run,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString
  -lidbfs.js -lopenal
  "SHELL:--pre-js ${sb_web_pre}" "SHELL:--pre-js ${sb_board_pre}"
  # Every asset but the sounds, which the page synthesises at load.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file *.wav"
  "SHELL:--preload-file ${sb_web_font}@/assets/font.ttf")
file(GLOB_RECURSE sb_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json)
set_property(TARGET switchback APPEND PROPERTY LINK_DEPENDS ${sb_web_pre} ${sb_board_pre} ${sb_web_font} ${sb_web_assets})
add_dependencies(switchback sb_web_font)

# The static files beside the program, and a service worker whose cache name follows their contents.
add_custom_command(TARGET switchback POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/web -DDIST=${SB_WEB_DIST} -P ${CMAKE_SOURCE_DIR}/web/finish_page.cmake
  VERBATIM)

# The recorded traces played by the browser build (not part of the page): tests/web/trace_test.js
# runs it in chromium and holds every frame to tests/sim/traces, as the native test does.
# The page's own backends behind the sdk's (notifications, sharing) come along; the traces use neither.
add_executable(switchback_traces tests/web/play_traces.cpp tests/sim/trace_player.cpp
               frontend/web/browser_notifier.cpp frontend/web/web_share_sheet.cpp)
target_include_directories(switchback_traces PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(switchback_traces PRIVATE sb_game)
set_target_properties(switchback_traces PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/traces SUFFIX ".js")
target_link_options(switchback_traces PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file *.wav"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/sim/traces/uneven_frames.txt@/traces/uneven_frames.txt")
