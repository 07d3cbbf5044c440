# Configure check answers of SDL2_mixer 2.6.2+dfsg-2 under emcc 3.1.6 (written by scripts/web).
set(HAVE_FORK "1" CACHE INTERNAL "")
