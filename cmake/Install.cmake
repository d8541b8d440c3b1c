# Install rules: the programs, the module, the platform libraries and the ERP's server
# extension, in the layout an installed program finds its files by (erp/schema/Installation.h):
#   <prefix>/bin/            talix-host, shipping-details, talix-erp
#   <prefix>/lib/talix/      the private libraries, the module and the server extension
#   <prefix>/share/...       desktop entry, icon, manual pages, package notes
# Every run path is relative to the file that carries it ($ORIGIN), so the tree runs wherever it
# is put. Fonts and Qt's translations are Debian's packages, named in the package's relations.

set(TALIX_PROGRAMS talix-host shipping-details talix-erp)
set(TALIX_LIBRARIES talixdb talixtext talixi18n talixui talixreport)
set(TALIX_LOADED_LIBRARIES RShippingDetails talixerp_server)

set_target_properties(${TALIX_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${TALIX_INSTALL_LIBDIR_FROM_BINDIR}")
set_target_properties(${TALIX_LIBRARIES} ${TALIX_LOADED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

# Relocations resolved and made read-only at load, as Debian builds its packages.
set_property(TARGET ${TALIX_PROGRAMS} ${TALIX_LIBRARIES} ${TALIX_LOADED_LIBRARIES}
    APPEND PROPERTY LINK_OPTIONS "LINKER:-z,relro,-z,now")

install(TARGETS ${TALIX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Shared objects are not programs: no execute bit (the loader maps them all the same).
install(TARGETS ${TALIX_LIBRARIES} ${TALIX_LOADED_LIBRARIES}
    LIBRARY DESTINATION ${TALIX_INSTALL_LIBDIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/talix-host.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/talix-host.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# A short manual page per program, made from its own --help so the two never disagree. Making
# them runs each program once; the sanitizer presets leave them out (a program built with them
# reports the leaks of an exit straight from option parsing).
option(TALIX_MANUAL_PAGES "Make the programs' manual pages" ON)
if(TALIX_MANUAL_PAGES)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(manpages)
    foreach(program IN LISTS TALIX_PROGRAMS)
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${Python3_EXECUTABLE} ${packaging}/manpage.py $<TARGET_FILE:${program}>
                ${packaging}/man/${program}.roff ${page} ${PROJECT_VERSION}
            DEPENDS ${program} ${packaging}/manpage.py ${packaging}/man/${program}.roff
            COMMENT "Manual page of ${program}"
            VERBATIM)
        list(APPEND manpages ${page})
    endforeach()
    add_custom_target(talix_manpages ALL DEPENDS ${manpages})
    install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# A stripped install (CPack's) also drops the compiler's version notes, as Debian's own
# packages do; plain strip keeps them.
set(stripped)
foreach(program IN LISTS TALIX_PROGRAMS)
    list(APPEND stripped "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>")
endforeach()
foreach(library IN LISTS TALIX_LIBRARIES TALIX_LOADED_LIBRARIES)
    list(APPEND stripped "${TALIX_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${library}>")
endforeach()
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(file IN ITEMS ${stripped})
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
