// NV12 (one interleaved chroma plane) or I420; set per pipeline variant.
layout(constant_id = 1) const bool NV12 = true;

layout(set = 0, binding = 0) uniform texture2D plane_y;
layout(set = 0, binding = 1) uniform texture2D plane_u;  // or interleaved CbCr
layout(set = 0, binding = 2) uniform texture2D plane_v;
layout(set = 0, binding = 3) uniform sampler samp;
layout(set = 0, binding = 4, std140) uniform Placement {
    vec4 lin;
    vec4 trans_opacity;
    vec4 uv_rect;
    vec4 coeffs;  // Kr, Kb, full range, plane mode (1 NV12)
    vec4 grade_adj0;
    vec4 grade_adj1;
    vec4 grade_adj2;
} u;
#ifdef FX
layout(set = 0, binding = 5, std140) uniform Effects {
    vec4 mask;
    vec4 chroma;
    vec4 chroma_params;
    vec4 half_rot;
    vec4 mask_geo;
} fx;
#endif

#ifdef VERTEX_SHADER
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec2 v_quad_uv;
layout(location = 2) out vec2 v_local;
void main() {
    vec2 c = quad_corner(gl_VertexIndex);
    gl_Position = quad_position(c, u.lin, u.trans_opacity);
    v_uv = u.uv_rect.xy + (u.uv_rect.zw - u.uv_rect.xy) * (c + 0.5);
    v_quad_uv = c + 0.5;
#ifdef FX
    // The mask lives in display orientation; the quad is drawn in the frame's
    // coded orientation and turned by whole quarter turns.
    int turns = int(fx.chroma_params.z + 0.5);
    vec2 h = (turns % 2 == 1) ? fx.half_rot.yx : fx.half_rot.xy;
    vec2 lc = c * 2.0 * h;
    float e = float(turns) * 1.5707963267948966;
    v_local = vec2(cos(e) * lc.x - sin(e) * lc.y, sin(e) * lc.x + cos(e) * lc.y);
#else
    v_local = vec2(0.0);
#endif
}
#else
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec2 v_quad_uv;
layout(location = 2) in vec2 v_local;
layout(location = 0) out vec4 out_color;

// Gamma-encoded R'G'B' of the sample at uv, as stored (no linearisation).
vec3 yuv_rgb(vec2 uv) {
    float y = texture(sampler2D(plane_y, samp), uv).r;
    // Chroma without a branch: a software rasteriser would sample both
    // sides of one.
    vec2 c = texture(sampler2D(plane_u, samp), uv).rg;
    float cb = c.x;
    float cr = NV12 ? c.y : texture(sampler2D(plane_v, samp), uv).r;
    if (u.coeffs.z > 0.5) {
        cb -= 128.0 / 255.0;
        cr -= 128.0 / 255.0;
    } else {
        y = (y - 16.0 / 255.0) * 255.0 / 219.0;
        cb = (cb - 128.0 / 255.0) * 255.0 / 224.0;
        cr = (cr - 128.0 / 255.0) * 255.0 / 224.0;
    }
    float kr = u.coeffs.x;
    float kb = u.coeffs.y;
    float kg = 1.0 - kr - kb;
    float r = y + 2.0 * (1.0 - kr) * cr;
    float b = y + 2.0 * (1.0 - kb) * cb;
    float g = y - (2.0 * (1.0 - kr) * kr / kg) * cr - (2.0 * (1.0 - kb) * kb / kg) * cb;
    return clamp(vec3(r, g, b), 0.0, 1.0);
}

vec3 yuv_sharpness(vec3 rgb, vec2 uv, float amount) {
    if (!GRADED || amount <= 0.0) {
        return rgb;
    }
    vec2 texel = 1.0 / vec2(textureSize(sampler2D(plane_y, samp), 0));
    vec3 avg = (yuv_rgb(uv + vec2(texel.x, 0.0)) + yuv_rgb(uv - vec2(texel.x, 0.0)) +
                yuv_rgb(uv + vec2(0.0, texel.y)) + yuv_rgb(uv - vec2(0.0, texel.y))) * 0.25;
    return clamp(rgb + amount * 1.5 * (rgb - avg), 0.0, 1.0);
}

void main() {
    vec3 rgb = yuv_rgb(v_uv);
    float alpha = u.trans_opacity.z;
#ifdef FX
    if (fx.chroma.w > 0.5) {
        alpha = u.trans_opacity.z * chroma_alpha(rgb, fx.chroma.rgb, fx.chroma_params.x, fx.chroma_params.y);
    }
#endif
    rgb = apply_color_grade(rgb, u.grade_adj0, u.grade_adj1, u.grade_adj2);
    rgb = yuv_sharpness(rgb, v_uv, u.grade_adj2.z);
    rgb = apply_grade_vignette(rgb, v_quad_uv, u.grade_adj2.w);
#ifdef FX
    if (fx.mask.w > 0.5) {
        alpha *= mask_alpha(v_local, fx.half_rot.xy, fx.mask.x, fx.mask.y, fx.mask.z, fx.mask_geo.xy,
                            fx.mask_geo.zw, fx.half_rot.z, fx.half_rot.w);
    }
#endif
    out_color = vec4(rgb, alpha);
}
#endif
