#!/bin/sh
# The replayer deploys on a server without a display or sound stack: it must need none of their
# libraries (GL, EGL, X11, Wayland, GLFW, OpenAL, D-Bus).
replayer="$1"
libs=$(ldd "$replayer") || { echo "ldd cannot read $replayer"; exit 1; }
found=$(echo "$libs" | grep -Ei 'lib(GL|EGL|GLES|GLX|X11|xcb|wayland|glfw|openal|dbus)[^ ]*\.so' )
if [ -n "$found" ]; then
  echo "$replayer needs display or desktop libraries:"
  echo "$found"
  exit 1
fi
echo "$replayer links no display, sound or D-Bus library"
