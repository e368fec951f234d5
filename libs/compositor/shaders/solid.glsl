layout(set = 0, binding = 0, std140) uniform Solid {
    vec4 color;
    vec4 lin;
    vec4 trans_opacity;
    vec4 grade_adj0;
    vec4 grade_adj1;
    vec4 grade_adj2;
} u;

#ifdef VERTEX_SHADER
void main() {
    gl_Position = quad_position(quad_corner(gl_VertexIndex), u.lin, u.trans_opacity);
}
#else
layout(location = 0) out vec4 out_color;
void main() {
    vec3 rgb = apply_color_grade(u.color.rgb, u.grade_adj0, u.grade_adj1, u.grade_adj2);
    out_color = vec4(rgb, u.color.a * u.trans_opacity.z);
}
#endif
