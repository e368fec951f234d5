layout(set = 0, binding = 0) uniform texture2D tex;
layout(set = 0, binding = 1) uniform sampler samp;
layout(set = 0, binding = 2, std140) uniform Placement {
    vec4 lin;
    vec4 trans_opacity;
    vec4 uv_rect;
    vec4 grade_adj0;
    vec4 grade_adj1;
    vec4 grade_adj2;
} u;
#ifdef FX
layout(set = 0, binding = 3, std140) uniform Effects {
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
    v_local = c * 2.0 * fx.half_rot.xy;
#else
    v_local = vec2(0.0);
#endif
}
#else
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec2 v_quad_uv;
layout(location = 2) in vec2 v_local;
layout(location = 0) out vec4 out_color;
void main() {
    vec4 s = texture(sampler2D(tex, samp), v_uv);
    float opacity = u.trans_opacity.z;
#ifdef FX
    if (fx.chroma.w > 0.5) {
        vec3 straight = s.a > 1e-4 ? s.rgb / s.a : vec3(0.0);
        s *= chroma_alpha(straight, fx.chroma.rgb, fx.chroma_params.x, fx.chroma_params.y);
    }
    if (s.a > 0.0) {
        vec3 rgb = s.rgb / s.a;
        rgb = apply_color_grade(rgb, u.grade_adj0, u.grade_adj1, u.grade_adj2);
        rgb = apply_grade_sharpness(rgb, v_uv, tex, samp, u.grade_adj2.z);
        rgb = apply_grade_vignette(rgb, v_quad_uv, u.grade_adj2.w);
        s = vec4(rgb * s.a, s.a);
    }
    if (fx.mask.w > 0.5) {
        s *= mask_alpha(v_local, fx.half_rot.xy, fx.mask.x, fx.mask.y, fx.mask.z, fx.mask_geo.xy,
                        fx.mask_geo.zw, fx.half_rot.z, fx.half_rot.w);
    }
    out_color = s * opacity;
#else
    float a = s.a * opacity;
    if (a <= 0.0) {
        out_color = vec4(0.0);
        return;
    }
    vec3 rgb = s.a > 0.0 ? s.rgb / s.a : s.rgb;
    rgb = apply_color_grade(rgb, u.grade_adj0, u.grade_adj1, u.grade_adj2);
    rgb = apply_grade_sharpness(rgb, v_uv, tex, samp, u.grade_adj2.z);
    rgb = apply_grade_vignette(rgb, v_quad_uv, u.grade_adj2.w);
    out_color = vec4(rgb * a, a);
#endif
}
#endif
