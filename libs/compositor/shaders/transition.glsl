layout(set = 0, binding = 0) uniform texture2D outgoing_tex;
layout(set = 0, binding = 1) uniform texture2D incoming_tex;
layout(set = 0, binding = 2) uniform sampler samp;
layout(set = 0, binding = 3, std140) uniform Transition {
    vec4 texel_size;
    vec4 params;  // progress, unclamped
} u;
// 0 crossfade, 1 wipe (the incoming image where u <= progress)
layout(constant_id = 1) const int KIND = 0;
#ifndef VERTEX_SHADER
void main() {
    float t = clamp(u.params.x, 0.0, 1.0);
    vec4 a = texture(sampler2D(outgoing_tex, samp), v_uv);
    vec4 b = texture(sampler2D(incoming_tex, samp), v_uv);
    if (KIND == 1) {
        out_color = v_uv.x <= t ? b : a;
    } else {
        out_color = mix(a, b, t);
    }
}
#endif
