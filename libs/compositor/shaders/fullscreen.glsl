// One quad over the whole target; uv (0, 0) is the top-left texel, with the
// layer pipelines' flipped viewport.
#ifdef VERTEX_SHADER
layout(location = 0) out vec2 v_uv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                    vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
    vec2 c = corners[gl_VertexIndex];
    v_uv = c;
    gl_Position = vec4(c.x * 2.0 - 1.0, 1.0 - c.y * 2.0, 0.0, 1.0);
}
#else
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;
#endif
