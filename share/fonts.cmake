# The four Noto Sans faces of Debian's fonts-noto-core, copied at build time into
# the resource tree as share/fonts/Noto_Sans/<file>.
set(CORVANE_NOTO_DIR /usr/share/fonts/truetype/noto)
set(noto_outputs "")
foreach(face NotoSans-Regular NotoSans-Bold NotoSans-Italic NotoSans-BoldItalic)
  set(src ${CORVANE_NOTO_DIR}/${face}.ttf)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "${src} is missing: install the Debian package fonts-noto-core (scripts/setup)")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fonts/Noto_Sans/${face}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out}
    DEPENDS ${src}
    COMMENT "Font ${face}")
  corvane_add_resource(share/fonts/Noto_Sans/${face}.ttf ${out})
  list(APPEND noto_outputs ${out})
endforeach()
# The resource tree is compiled in another folder; this target owns the copies.
add_custom_target(corvane_noto_fonts ALL DEPENDS ${noto_outputs})
