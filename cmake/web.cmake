# The browser build (configured with emcmake by scripts/build-web): the same targets the desktop
# build finds on the system, made from the libraries that script built from Debian's sources
# into UPFLOAT_WEB_DEPS. Host-only headers (nlohmann-json, CLI11, stb) are reached through a
# folder of links, so no other system header can leak into the browser build.
set(UPFLOAT_WEB_DEPS "" CACHE PATH "The web libraries' prefix (scripts/build-web makes it)")
set(UPFLOAT_WEB_CONTENT "" CACHE PATH "The content packed into the page's data")
set(UPFLOAT_WEB_FONTS "" CACHE PATH "The fonts packed into the page's data")
set(UPFLOAT_WEB_DISPLAY_FONT "" CACHE PATH "The display face packed into the page's data")
if(NOT EXISTS "${UPFLOAT_WEB_DEPS}/lib/libSDL2.a" OR NOT IS_DIRECTORY "${UPFLOAT_WEB_CONTENT}")
  message(FATAL_ERROR "the web build is made by scripts/build-web (UPFLOAT_WEB_DEPS, UPFLOAT_WEB_CONTENT)")
endif()

set(WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${WEB_INCLUDE})
foreach(link nlohmann CLI stb)
  if(NOT EXISTS ${WEB_INCLUDE}/${link})
    file(CREATE_LINK /usr/include/${link} ${WEB_INCLUDE}/${link} SYMBOLIC)
  endif()
endforeach()

add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE ${WEB_INCLUDE})
# What the browser compiler's standard library lacks (web/compat), before its own headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
# Tail calls keep the routines' hand-over from one coroutine to the next from growing the stack;
# the compiler warns of the coroutine support the stand-in above names.
add_compile_options(-mtail-call -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call -fexceptions)
add_library(nlohmann_json::nlohmann_json ALIAS web_headers)
add_library(CLI11::CLI11 ALIAS web_headers)
add_library(Threads::Threads ALIAS web_headers)

# SQLite from its amalgamation: one thread, no loadable extensions.
add_library(web_sqlite STATIC ${UPFLOAT_WEB_DEPS}/src/sqlite3.c)
target_include_directories(web_sqlite SYSTEM PUBLIC ${UPFLOAT_WEB_DEPS}/src)
target_compile_definitions(web_sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=0
                                              SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS web_sqlite)

add_library(web_sdl2 INTERFACE)
target_include_directories(web_sdl2 SYSTEM INTERFACE ${UPFLOAT_WEB_DEPS}/include/SDL2)
target_link_libraries(web_sdl2 INTERFACE ${UPFLOAT_WEB_DEPS}/lib/libSDL2.a)
add_library(SDL2::SDL2 ALIAS web_sdl2)

add_library(web_bullet INTERFACE)
target_include_directories(web_bullet SYSTEM INTERFACE ${UPFLOAT_WEB_DEPS}/include/bullet)
target_link_libraries(web_bullet INTERFACE ${UPFLOAT_WEB_DEPS}/lib/libBulletDynamics.a
                                           ${UPFLOAT_WEB_DEPS}/lib/libBulletCollision.a
                                           ${UPFLOAT_WEB_DEPS}/lib/libLinearMath.a)
add_library(PkgConfig::BULLET ALIAS web_bullet)

set(IMGUI_SRC ${UPFLOAT_WEB_DEPS}/src/imgui)
add_library(web_imgui STATIC ${IMGUI_SRC}/imgui.cpp ${IMGUI_SRC}/imgui_draw.cpp ${IMGUI_SRC}/imgui_tables.cpp
                             ${IMGUI_SRC}/imgui_widgets.cpp)
target_include_directories(web_imgui SYSTEM PUBLIC ${IMGUI_SRC})
target_compile_options(web_imgui PRIVATE -w)
add_library(PkgConfig::IMGUI ALIAS web_imgui)

set(GLESV2_LIBRARY "")
set(GLES3_INCLUDE_DIR "")
set(STB_INCLUDE_DIR ${WEB_INCLUDE}/stb)
