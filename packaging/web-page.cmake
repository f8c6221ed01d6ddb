# The browser version: build-web/site/, the page's files and only those (the page and its style,
# plokplok.js and .wasm, the font and its licence, the icons, the web app manifest and the service
# worker); static files that any web server can serve.
set(PLOKPLOK_SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(plokplok PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PLOKPLOK_SITE})
target_link_options(plokplok PRIVATE
  -sASYNCIFY                    # the game's loop blocks; Sleep gives the browser its turns
  -sASYNCIFY_STACK_SIZE=16384
  -sDYNAMIC_EXECUTION=0         # no eval: the page's content security policy allows none
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sINITIAL_MEMORY=8MB
  -sMALLOC=emmalloc)            # the game allocates little, and rarely
# The page's title is the window's: the caption the game gives its form, its \uXXXX escapes
# as HTML character references.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/UMain.cpp PLOKPLOK_CAPTION_LINE REGEX "\\.Caption = ")
string(REGEX REPLACE ".*\\.Caption = \"([^\"]*)\".*" "\\1" PLOKPLOK_CAPTION_ESCAPED "${PLOKPLOK_CAPTION_LINE}")
set(PLOKPLOK_TITLE "")
string(LENGTH "${PLOKPLOK_CAPTION_ESCAPED}" caption_length)
set(i 0)
while(i LESS caption_length)
  string(SUBSTRING "${PLOKPLOK_CAPTION_ESCAPED}" ${i} 2 pair)
  if(pair STREQUAL "\\u")
    math(EXPR start "${i} + 2")
    string(SUBSTRING "${PLOKPLOK_CAPTION_ESCAPED}" ${start} 4 hex)
    string(APPEND PLOKPLOK_TITLE "&#x${hex};")
    math(EXPR i "${i} + 6")
  else()
    string(SUBSTRING "${PLOKPLOK_CAPTION_ESCAPED}" ${i} 1 char)
    string(APPEND PLOKPLOK_TITLE "${char}")
    math(EXPR i "${i} + 1")
  endif()
endwhile()
# The manifest's name is the caption as JSON, whose \uXXXX escapes are the C++ ones.
set(PLOKPLOK_TITLE_JSON "${PLOKPLOK_CAPTION_ESCAPED}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/index.html.in ${PLOKPLOK_SITE}/index.html @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/manifest.webmanifest.in ${PLOKPLOK_SITE}/manifest.webmanifest @ONLY)
foreach(file page.css plokgothic.woff2 font-licence.txt icon-192.png icon-512.png)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/web/${file} ${PLOKPLOK_SITE}/${file} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/resources/MAINICON.ico ${PLOKPLOK_SITE}/favicon.ico COPYONLY)

# The service worker keeps the files of one build, in a cache named after their contents: a new
# build is a new worker, which fetches its own files and drops the old ones.
set(PLOKPLOK_SITE_FILES index.html page.css plokplok.js plokplok.wasm plokgothic.woff2 font-licence.txt
  favicon.ico icon-192.png icon-512.png manifest.webmanifest)
list(TRANSFORM PLOKPLOK_SITE_FILES PREPEND ${PLOKPLOK_SITE}/ OUTPUT_VARIABLE PLOKPLOK_SITE_PATHS)
string(REPLACE ";" "," PLOKPLOK_SITE_FILE_NAMES "${PLOKPLOK_SITE_FILES}")
add_custom_command(OUTPUT ${PLOKPLOK_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${PLOKPLOK_SITE} -DFILES=${PLOKPLOK_SITE_FILE_NAMES}
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/web/sw.js.in -P ${CMAKE_SOURCE_DIR}/packaging/web/service-worker.cmake
  DEPENDS plokplok ${PLOKPLOK_SITE_PATHS} ${CMAKE_SOURCE_DIR}/packaging/web/sw.js.in
    ${CMAKE_SOURCE_DIR}/packaging/web/service-worker.cmake
  COMMENT "Writing the service worker" VERBATIM)
add_custom_target(service_worker ALL DEPENDS ${PLOKPLOK_SITE}/sw.js)
