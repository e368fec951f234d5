#version 450
// Shared sources come first: GLSL needs every function declared before use.
