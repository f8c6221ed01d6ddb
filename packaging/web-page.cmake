# The browser version: build-web/index.html with plokplok.js, plokplok.wasm, the font and its
# licence; static files that any web server can serve.
set_target_properties(plokplok PROPERTIES SUFFIX ".js")
target_link_options(plokplok PRIVATE
  -sASYNCIFY                    # the game's loop blocks; Sleep gives the browser its turns
  -sASYNCIFY_STACK_SIZE=16384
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
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/index.html.in ${CMAKE_BINARY_DIR}/index.html @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/plokgothic.woff2 ${CMAKE_BINARY_DIR}/plokgothic.woff2 COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/web/font-licence.txt ${CMAKE_BINARY_DIR}/font-licence.txt COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/MAINICON.ico ${CMAKE_BINARY_DIR}/favicon.ico COPYONLY)
