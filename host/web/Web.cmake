# The game for a web browser (emcmake). scripts/web configures it with the folders of the libraries
# it built (TAMBERLUNE_WEB_DEPS, and pixman's TAMBERLUNE_WEB_PIXMAN), the asset folder of the desktop
# build (TAMBERLUNE_WEB_ASSETS) and the output folder (TAMBERLUNE_WEB_OUT).

set(TAMBERLUNE_WEB_DEPS "" CACHE PATH "Prefix of SDL2, SDL2_image, SDL2_mixer, Jansson and SQLite built for the web")
set(TAMBERLUNE_WEB_PIXMAN "" CACHE PATH "Prefix of pixman built for the web")
set(TAMBERLUNE_WEB_ASSETS "" CACHE PATH "The asset folder packed into the page")
set(TAMBERLUNE_WEB_ICONS "" CACHE PATH "The page's icons, made with the asset folder")
set(TAMBERLUNE_WEB_OUT "${CMAKE_BINARY_DIR}/out" CACHE PATH "Where index.html and its files go")
if(NOT TAMBERLUNE_WEB_DEPS OR NOT EXISTS "${TAMBERLUNE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "TAMBERLUNE_WEB_DEPS must name the libraries scripts/web builds")
endif()
if(NOT TAMBERLUNE_WEB_PIXMAN OR NOT EXISTS "${TAMBERLUNE_WEB_PIXMAN}/lib/libpixman-1.a")
  message(FATAL_ERROR "TAMBERLUNE_WEB_PIXMAN must name the pixman scripts/web builds")
endif()
if(NOT TAMBERLUNE_WEB_ASSETS OR NOT IS_DIRECTORY "${TAMBERLUNE_WEB_ASSETS}")
  message(FATAL_ERROR "TAMBERLUNE_WEB_ASSETS must name the generated asset folder")
endif()
if(NOT TAMBERLUNE_WEB_ICONS OR NOT EXISTS "${TAMBERLUNE_WEB_ICONS}/icon-512.png")
  message(FATAL_ERROR "TAMBERLUNE_WEB_ICONS must name the generated web icon folder")
endif()

# The scenes' init(...) taking their own arguments beside the engine's init() is the game's idiom;
# clang warns of it where gcc (the desktop build) does not.
add_compile_options(-Wall -Wextra -Werror -Wno-overloaded-virtual)

set(deps ${TAMBERLUNE_WEB_DEPS})
add_library(web_libraries INTERFACE)
set(pixman ${TAMBERLUNE_WEB_PIXMAN})
target_include_directories(web_libraries SYSTEM INTERFACE ${deps}/include ${deps}/include/SDL2
                           ${pixman}/include/pixman-1)
# By path: -lSDL2_mixer would pick emscripten's own (downloading) port.
target_link_libraries(web_libraries INTERFACE
  ${deps}/lib/libSDL2_mixer.a ${deps}/lib/libSDL2_image.a ${deps}/lib/libSDL2.a
  ${deps}/lib/libjansson.a ${deps}/lib/libsqlite3.a ${pixman}/lib/libpixman-1.a)

# --- The engine layer, with the browser's transfer backend in place of libcurl. -----------------
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/platform/jni/JniChannel\\.cpp$")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/net/curl/")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/net/detail/CurlMulti\\.cpp$")
add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(engine PUBLIC web_libraries)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/toolkit/*.cpp
     ${PROJECT_SOURCE_DIR}/frontend/*.cpp ${PROJECT_SOURCE_DIR}/levels/*.cpp
     ${PROJECT_SOURCE_DIR}/ads/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_link_libraries(game PUBLIC engine)

# --- The page: the desktop host's pieces without its main() and its desktop opener. -------------
file(GLOB HOST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/host/*.cpp
     ${PROJECT_SOURCE_DIR}/host/web/*.cpp)
list(REMOVE_ITEM HOST_SOURCES ${PROJECT_SOURCE_DIR}/host/main.cpp
     ${PROJECT_SOURCE_DIR}/host/DesktopOpener.cpp)
add_executable(tamberlune_web ${HOST_SOURCES} ${PROJECT_SOURCE_DIR}/bench/DemoScene.cpp)
# Levels register themselves from their own files; keep every object of the game.
target_link_libraries(tamberlune_web PRIVATE -Wl,--whole-archive game -Wl,--no-whole-archive engine)
set_target_properties(tamberlune_web PROPERTIES
  OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${TAMBERLUNE_WEB_OUT})
set(shell ${PROJECT_SOURCE_DIR}/host/web/shell.html)
set(prejs ${PROJECT_SOURCE_DIR}/host/web/page.js)
target_link_options(tamberlune_web PRIVATE
  --shell-file ${shell} --pre-js ${prejs}
  "SHELL:--preload-file ${TAMBERLUNE_WEB_ASSETS}@/assets"
  -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sFETCH=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"FS\",\"IDBFS\"]"
  # From a file: a "$" in the command line does not survive the build tool and the shell.
  # Without these, SDL's audio aborts when it opens.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/host/web/library-funcs.json)
set_property(TARGET tamberlune_web APPEND PROPERTY LINK_DEPENDS ${shell} ${prejs})
# The page's first script sits beside it: its content policy runs no inline script.
configure_file(${PROJECT_SOURCE_DIR}/host/web/boot.js ${TAMBERLUNE_WEB_OUT}/boot.js COPYONLY)
# A changed asset must repack the data file.
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${TAMBERLUNE_WEB_ASSETS}/*)
set_property(TARGET tamberlune_web APPEND PROPERTY LINK_DEPENDS ${asset_files})

# Beside the page: its icons and app manifest, and the service worker that keeps them all for
# offline play, stamped with a version made from what it keeps.
file(GLOB icon_files CONFIGURE_DEPENDS ${TAMBERLUNE_WEB_ICONS}/*)
set(manifest ${PROJECT_SOURCE_DIR}/host/web/app.webmanifest)
set(worker ${PROJECT_SOURCE_DIR}/host/web/service-worker.js)
set(stamp ${PROJECT_SOURCE_DIR}/host/web/StampWorker.cmake)
# (boot.js too: the worker keeps it, so a new one is a new build.)
set_property(TARGET tamberlune_web APPEND PROPERTY LINK_DEPENDS ${icon_files} ${manifest} ${worker}
             ${stamp} ${PROJECT_SOURCE_DIR}/host/web/boot.js)
add_custom_command(TARGET tamberlune_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${icon_files} ${manifest} ${TAMBERLUNE_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${TAMBERLUNE_WEB_OUT} -DWORKER=${worker} -P ${stamp}
  VERBATIM)

# --- The transfer backend's test, run in a browser page by tests/web/run. -----------------------
add_executable(transfer_test ${PROJECT_SOURCE_DIR}/tests/web/FetchTransfersTest.cpp)
target_link_libraries(transfer_test PRIVATE engine)
set_target_properties(transfer_test PROPERTIES
  OUTPUT_NAME transfer-test SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_options(transfer_test PRIVATE
  --pre-js ${PROJECT_SOURCE_DIR}/tests/web/transfer-test-pre.js -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1 -sFETCH=1 -sEXIT_RUNTIME=0 -sENVIRONMENT=web)
