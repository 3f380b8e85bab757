# taz_form_picture(TARGET SVG SIZE SYMBOL FILE)
# A picture that a window stores with itself (the launcher's splash, the about box's
# picture): rendered from its SVG source in content/forms/ by tools/formpicture into FILE
# (.jpg or .bmp, in the current binary folder), then embedded in TARGET as
# `const unsigned char SYMBOL[]` with its size in `const unsigned long SYMBOLSize`.
function(taz_form_picture target svg size symbol file)
  set(picture ${CMAKE_CURRENT_BINARY_DIR}/${file})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${picture}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
      $<TARGET_FILE:formpicture> --svg ${svg} --size ${size}
        --font ${TAZMERIN_GAME_DIR}/Fonts/comic.ttf --out ${picture}
    DEPENDS formpicture tazcontent ${svg}
    COMMENT "Rendering ${file}"
    VERBATIM)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${picture} -DOUTPUT=${source} -DSYMBOL=${symbol}
      -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${picture} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
