layout(set = 0, binding = 0) uniform texture2D src_tex;
layout(set = 0, binding = 1) uniform sampler samp;
layout(set = 0, binding = 2, std140) uniform Grade {
    vec4 grade0;
    vec4 grade1;
    vec4 grade2;
} u;
#ifndef VERTEX_SHADER
void main() {
    // Graded as stored (premultiplied); alpha passes through.
    vec4 c = texture(sampler2D(src_tex, samp), v_uv);
    vec3 rgb = apply_color_grade(c.rgb, u.grade0, u.grade1, u.grade2);
    rgb = apply_grade_sharpness(rgb, v_uv, src_tex, samp, u.grade2.z);
    rgb = apply_grade_vignette(rgb, v_uv, u.grade2.w);
    out_color = vec4(rgb, c.a);
}
#endif
