# Configure check answers of SDL2_image 2.6.3+dfsg-1 under emcc 3.1.6 (written by scripts/web).
