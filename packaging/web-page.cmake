# The browser version: build-web/site/, the page's files and only those (the page and its style,
# plokplok.js and .wasm, the font and its licence, the icons, the web app manifest and the service
# worker); static files that any web server can serve.
set(PLOKPLOK_ASYNCIFY_ADD ${CMAKE_SOURCE_DIR}/src/platform/web/asyncify-add.txt)
set(PLOKPLOK_WEB_LINK_OPTIONS
  -sASYNCIFY                    # the game's loop blocks; Sleep gives the browser its turns
  -sASYNCIFY_STACK_SIZE=16384
  # Asyncify only in what can be on the stack while the loop sleeps (the tick's wait, the wait
  # for a press, the face's loading: emscripten_sleep and the library's two sleeping functions),
  # not in every function. The analysis follows direct calls and the calls made through invoke_*
  # (those that may throw); the calls through std::function and the form's creation are named in
  # asyncify-add.txt, with the functions of that chain another compiler may not inline (those it
  # did are reported missing).
  -sASYNCIFY_IGNORE_INDIRECT=1
  "-sASYNCIFY_IMPORTS=[invoke_*,plok_sleep_or_press,plok_load_face]"
  -sASYNCIFY_ADD=@${PLOKPLOK_ASYNCIFY_ADD}
  -sDYNAMIC_EXECUTION=0         # no eval: the page's content security policy allows none
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  # What the page script's library calls of Emscripten's runtime: newer Emscripten (3.1.69, in
  # Debian 13) links in only what is asked for, and this one (3.1.6) has no library names for them.
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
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
# The page's title is filled in now; its files' names once the program is linked (site.cmake).
foreach(name START SCRIPT STYLE FONT)
  set(PLOKPLOK_${name} "@PLOKPLOK_${name}@")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/index.html.in ${CMAKE_BINARY_DIR}/index.html.in @ONLY)

# A build of the game linked from TARGET with the link options given after it, as a site in
# the folder SITE: the program, the page's files and its service worker.
function(plokplok_site target site)
  set(link ${CMAKE_BINARY_DIR}/link/${target})  # the linker's output, before it is named (site.cmake)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME plokplok SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${link})
  target_link_options(${target} PRIVATE ${PLOKPLOK_WEB_LINK_OPTIONS} ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PLOKPLOK_ASYNCIFY_ADD})
  get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
  set(all ALL)
  if(excluded)
    set(all "")
  endif()
  # The web app manifest in each language the page speaks: engines read no localized member of
  # one manifest, so the page names the one in its language (start.js).
  configure_file(${CMAKE_SOURCE_DIR}/packaging/web/manifest.webmanifest.in ${site}/manifest.webmanifest @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/web/manifest.ja.webmanifest.in ${site}/manifest.ja.webmanifest @ONLY)
  foreach(file font-licence.txt favicon.ico icon-192.png icon-512.png)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/web/${file} ${site}/${file} COPYONLY)
  endforeach()

  set(web ${CMAKE_SOURCE_DIR}/packaging/web)
  # The page's start-up script: its Japanese, then what speaks it.
  set(start ${PLOKPLOK_PAGE_MESSAGES} ${CMAKE_SOURCE_DIR}/src/platform/web/start.js
    ${CMAKE_SOURCE_DIR}/src/platform/web/offline.js)
  string(REPLACE ";" "," start_list "${start}")
  set(script ${CMAKE_SOURCE_DIR}/packaging/web/site.cmake)
  # Kept by the worker when they come; the page starts without them.
  set(others favicon.ico icon-192.png icon-512.png manifest.webmanifest manifest.ja.webmanifest font-licence.txt)
  string(REPLACE ";" "," others "${others}")
  add_custom_command(OUTPUT ${site}/index.html ${site}/page.css ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DLINK=${link} -DPAGE=${CMAKE_BINARY_DIR}/index.html.in
      -DSTYLE=${web}/plokplok.css -DFONT_RULE=${web}/page.css -DFONT=${web}/plokgothic.woff2
      -DSTART=${start_list} -DTEMPLATE=${web}/sw.js.in -DFILES=${others} -P ${script}
    DEPENDS ${target} ${start} ${CMAKE_BINARY_DIR}/index.html.in ${web}/plokplok.css ${web}/page.css
      ${web}/plokgothic.woff2 ${web}/sw.js.in ${script}
    COMMENT "Naming the build's files and writing the page, its font rule and its service worker" VERBATIM)
  add_custom_target(${target}_site ${all} DEPENDS ${site}/index.html ${site}/page.css ${site}/sw.js)
  add_dependencies(${target}_site page_messages)
endfunction()

set(PLOKPLOK_SITE ${CMAKE_BINARY_DIR}/site)
plokplok_site(plokplok ${PLOKPLOK_SITE})

# For the tests: another build of the same game, as a server updated to a new build holds it,
# whose wasm and script do not fit this build's (with assertions, its imports keep their names;
# this build's are minified).
add_executable(plokplok_other EXCLUDE_FROM_ALL src/plokplok.cpp)
target_link_libraries(plokplok_other PRIVATE plok_game)
# Asyncified throughout: the assertions' check of which imports may sleep takes the names of
# ASYNCIFY_IMPORTS literally, invoke_* too.
plokplok_site(plokplok_other ${CMAKE_BINARY_DIR}/site-other -sASSERTIONS=1 -sASYNCIFY_IGNORE_INDIRECT=0)
