# Writes the page's service worker (from WORKER) into the page's folder (PAGE) with the list of
# files it keeps and a version made from their content, so that a new build is a new worker
# and its files replace the kept ones together.
#   cmake -DPAGE=build/web -DWORKER=host/web/service-worker.js -P host/web/StampWorker.cmake
# Not deployment.json: whoever deploys the page may change it, and the page reads it afresh (it
# starts without it when the network is off).
set(kept index.html boot.js index.js index.wasm index.data app.webmanifest favicon.ico
    apple-touch-icon.png icon-192.png icon-512.png icon-maskable-512.png turn-phone.png)
set(sums "")
set(list "")
foreach(name IN LISTS kept)
  if(NOT EXISTS "${PAGE}/${name}")
    message(FATAL_ERROR "the page has no ${name} for its service worker to keep")
  endif()
  file(SHA256 "${PAGE}/${name}" sum)
  string(APPEND sums "${name} ${sum}\n")
  string(APPEND list "\"${name}\", ")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 16 version)
string(REGEX REPLACE ", $" "" list "${list}")
file(READ "${WORKER}" text)
string(REPLACE "@BUILD_VERSION@" "${version}" text "${text}")
string(REPLACE "@KEPT_FILES@" "${list}" text "${text}")
file(WRITE "${PAGE}/service-worker.js.part" "${text}")
file(RENAME "${PAGE}/service-worker.js.part" "${PAGE}/service-worker.js")
message(STATUS "service worker: build ${version}")
