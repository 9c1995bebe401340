# sdk/ as the browser has it: a file under frontend/web/sdk/ replaces the one at the same path under
# sdk/ (SQLite, D-Bus and worker threads have browser versions); the rest is compiled as it is.
set(sb_sdk_srcs ${sdk_srcs})
# Desktop backends with no place in a page (SQLite, D-Bus, starting programs, worker threads).
list(REMOVE_ITEM sb_sdk_srcs ${CMAKE_SOURCE_DIR}/sdk/services/sqlite_game_services.cpp
     ${CMAKE_SOURCE_DIR}/sdk/services/dbus_desktop_notifier.cpp ${CMAKE_SOURCE_DIR}/sdk/services/desktop_share_sheet.cpp
     ${CMAKE_SOURCE_DIR}/sdk/services/run_poster.cpp ${CMAKE_SOURCE_DIR}/sdk/services/replay_download.cpp
     ${CMAKE_SOURCE_DIR}/sdk/services/replay_backends.cpp ${CMAKE_SOURCE_DIR}/sdk/services/notification_courier.cpp)
file(GLOB_RECURSE sb_sdk_swaps CONFIGURE_DEPENDS frontend/web/sdk/*.cpp)
foreach(swap ${sb_sdk_swaps})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/frontend/web ${swap})
  list(REMOVE_ITEM sb_sdk_srcs ${CMAKE_SOURCE_DIR}/${rel})
endforeach()
if(sb_sdk_srcs OR sb_sdk_swaps)
  add_library(sb_sdk STATIC ${sb_sdk_srcs} ${sb_sdk_swaps})
  target_include_directories(sb_sdk PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(sb_sdk PUBLIC sb_engine sb_signing)
endif()
