layout(set = 0, binding = 0) uniform texture2D backdrop_tex;
layout(set = 0, binding = 1) uniform texture2D layer_tex;
layout(set = 0, binding = 2) uniform sampler samp;
layout(set = 0, binding = 3, std140) uniform Blend {
    vec4 mode;  // x: the mode id; the outline colour for the harden program
} u;
// 0 the blend composite; 1 the outline's harden (binding 0 the blurred
// silhouette, 1 the content): a ring outside the content only
layout(constant_id = 1) const int KIND = 0;
#ifndef VERTEX_SHADER
float screen(float b, float s) {
    return b + s - b * s;
}
float hard_light(float b, float s) {
    return s <= 0.5 ? b * 2.0 * s : screen(b, 2.0 * s - 1.0);
}
float soft_d(float x) {
    return x <= 0.25 ? ((16.0 * x - 12.0) * x + 4.0) * x : sqrt(x);
}
float blend(int mode, float b, float s) {
    switch (mode) {
        case 1: return min(b, s);
        case 2: return b * s;
        case 3: return b == 1.0 ? 1.0 : (s == 0.0 ? 0.0 : 1.0 - min(1.0, (1.0 - b) / s));
        case 4: return max(b, s);
        case 5: return screen(b, s);
        case 6: return b == 0.0 ? 0.0 : (s == 1.0 ? 1.0 : min(1.0, b / (1.0 - s)));
        case 7: return min(1.0, b + s);
        case 8: return hard_light(s, b);
        case 9: return s <= 0.5 ? b - (1.0 - 2.0 * s) * b * (1.0 - b) : b + (2.0 * s - 1.0) * (soft_d(b) - b);
        case 10: return hard_light(b, s);
        case 11: return abs(b - s);
        case 12: return b + s - 2.0 * b * s;
        default: return s;
    }
}
void main() {
    if (KIND == 1) {
        float halo = texture(sampler2D(backdrop_tex, samp), v_uv).a;
        float content = texture(sampler2D(layer_tex, samp), v_uv).a;
        float ring = smoothstep(0.02, 0.35, halo) * (1.0 - content);
        float a = u.mode.a * ring;
        out_color = vec4(u.mode.rgb * a, a);
        return;
    }
    vec4 dst = texture(sampler2D(backdrop_tex, samp), v_uv);
    vec4 src = texture(sampler2D(layer_tex, samp), v_uv);
    float ab = dst.a;
    float as_ = src.a;
    vec3 cb = ab > 0.0 ? dst.rgb / ab : vec3(0.0);
    vec3 cs = as_ > 0.0 ? src.rgb / as_ : vec3(0.0);
    int mode = int(u.mode.x + 0.5);
    vec3 b = vec3(blend(mode, cb.r, cs.r), blend(mode, cb.g, cs.g), blend(mode, cb.b, cs.b));
    vec3 cm = (1.0 - ab) * cs + ab * b;
    out_color = vec4(cm * as_ + cb * ab * (1.0 - as_), as_ + ab * (1.0 - as_));
}
#endif
