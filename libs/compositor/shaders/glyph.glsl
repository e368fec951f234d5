layout(set = 0, binding = 0) uniform texture2D atlas;
layout(set = 0, binding = 1) uniform sampler samp;
layout(set = 0, binding = 2, std140) uniform Globals {
    vec4 grade_adj0;
    vec4 grade_adj1;
    vec4 grade_adj2;
    vec4 canvas;  // width, height, layer opacity
} u;

#ifdef VERTEX_SHADER
layout(location = 0) in vec4 center_size;
layout(location = 1) in vec4 rot_opacity;
layout(location = 2) in vec4 uv_rect;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out float v_opacity;
void main() {
    vec2 c = quad_corner(gl_VertexIndex);
    float r = rot_opacity.x;
    vec2 o = vec2(c.x * center_size.z, c.y * center_size.w);
    vec2 pos = center_size.xy + vec2(cos(r) * o.x - sin(r) * o.y, sin(r) * o.x + cos(r) * o.y);
    gl_Position = vec4(2.0 * pos.x / u.canvas.x - 1.0, 1.0 - 2.0 * pos.y / u.canvas.y, 0.0, 1.0);
    v_uv = uv_rect.xy + (uv_rect.zw - uv_rect.xy) * (c + 0.5);
    v_opacity = rot_opacity.y * u.canvas.z;
}
#else
layout(location = 0) in vec2 v_uv;
layout(location = 1) in float v_opacity;
layout(location = 0) out vec4 out_color;
void main() {
    vec4 s = texture(sampler2D(atlas, samp), v_uv);
    float a = s.a * v_opacity;
    if (a <= 0.0) {
        out_color = vec4(0.0);
        return;
    }
    vec3 rgb = s.rgb / s.a;
    rgb = apply_color_grade(rgb, u.grade_adj0, u.grade_adj1, u.grade_adj2);
    rgb = apply_grade_sharpness(rgb, v_uv, atlas, samp, u.grade_adj2.z);
    out_color = vec4(rgb * a, a);
}
#endif
