layout(set = 0, binding = 0) uniform texture2D src_tex;
layout(set = 0, binding = 1) uniform sampler samp;
layout(set = 0, binding = 2, std140) uniform Effect {
    vec4 texel_size;
    vec4 params[4];  // 16 slots
} u;
// 0 blur_h, 1 blur_v, 2 vignette, 3 pixelate, 4 color_overlay, 5 duotone,
// 6 the motion-blur accumulation (the sample times its weight), 7 a style's
// silhouette (its colour over the content's alpha times a gain), 8 the
// shadow's offset blit (transparent where the shift reads past the edge)
layout(constant_id = 1) const int KIND = 0;
#ifndef VERTEX_SHADER
vec4 at(vec2 uv) {
    return texture(sampler2D(src_tex, samp), uv);
}
void main() {
    vec4 s0 = u.params[0];
    if (KIND == 0 || KIND == 1) {
        float r = max(s0.x, 0.0);
        if (r <= 0.0) {
            out_color = at(v_uv);
            return;
        }
        int taps = min(int(r), 16);
        vec2 step = KIND == 0 ? vec2(u.texel_size.x, 0.0) : vec2(0.0, u.texel_size.y);
        vec4 sum = vec4(0.0);
        for (int i = -taps; i <= taps; ++i) {
            sum += at(v_uv + float(i) * step);
        }
        out_color = sum / float(2 * taps + 1);
    } else if (KIND == 2) {
        float amount = clamp(s0.x, 0.0, 1.0);
        float d = length(v_uv - vec2(0.5)) * 1.41421356;
        vec4 c = at(v_uv);
        out_color = vec4(c.rgb * (1.0 - amount * smoothstep(0.35, 1.0, d)), c.a);
    } else if (KIND == 3) {
        float cell = max(s0.x, 1.0);
        vec2 dims = vec2(1.0 / u.texel_size.x, 1.0 / u.texel_size.y);
        vec2 p = floor(v_uv * dims / cell) * cell + vec2(cell / 2.0);
        out_color = at(p / dims);
    } else if (KIND == 4) {
        vec4 overlay = s0;
        vec2 offset = u.params[1].xy;
        float amount = clamp(u.params[1].z, 0.0, 1.0);
        vec4 src = at(v_uv - offset);
        if (src.a <= 1e-5) {
            out_color = vec4(0.0);
            return;
        }
        vec3 straight = src.rgb / src.a;
        float t = clamp(amount * overlay.a, 0.0, 1.0);
        out_color = vec4(mix(straight, overlay.rgb, t) * src.a, src.a);
    } else if (KIND == 6) {
        out_color = at(v_uv) * s0.x;
    } else if (KIND == 7) {
        float a = at(v_uv).a * max(u.params[1].x, 0.0);
        float a_out = min(s0.a * a, 1.0);
        out_color = vec4(s0.rgb * a_out, a_out);
    } else if (KIND == 8) {
        vec2 p = v_uv - s0.xy;
        out_color = (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) ? vec4(0.0) : at(p);
    } else {
        vec4 src = at(v_uv);
        if (src.a <= 1e-5) {
            out_color = vec4(0.0);
            return;
        }
        vec3 straight = src.rgb / src.a;
        float luma = dot(straight, vec3(0.299, 0.587, 0.114));
        vec3 duo = mix(s0.rgb, u.params[1].rgb, clamp(luma, 0.0, 1.0));
        float intensity = clamp(u.params[2].x, 0.0, 1.0);
        out_color = vec4(mix(straight, duo, intensity) * src.a, src.a);
    }
}
#endif
