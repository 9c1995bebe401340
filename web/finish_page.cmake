# cmake -DSRC=<web folder> -DDIST=<page folder> -P finish_page.cmake
# Copies the page's static files and stamps the service worker with a hash of everything it caches,
# so a new build replaces the old cache and an unchanged one keeps it.
set(static index.html manifest.webmanifest icon-192.png icon-512.png)
foreach(f ${static})
  configure_file(${SRC}/${f} ${DIST}/${f} COPYONLY)
endforeach()
set(stamp "")
foreach(f ${static} switchback.js switchback.wasm switchback.data)
  file(SHA256 ${DIST}/${f} h)
  string(APPEND stamp ${h})
endforeach()
string(SHA256 SB_CACHE_VERSION "${stamp}")
string(SUBSTRING ${SB_CACHE_VERSION} 0 16 SB_CACHE_VERSION)
configure_file(${SRC}/service_worker.js ${DIST}/service_worker.js @ONLY)
