layout(set = 0, binding = 0) uniform texture2D src_tex;
layout(set = 0, binding = 1) uniform sampler samp;
layout(set = 0, binding = 2) uniform texture3D lut_tex;
layout(set = 0, binding = 3) uniform sampler lut_samp;
layout(set = 0, binding = 4, std140) uniform Lut {
    vec4 params0;  // intensity 0..1, N
    vec4 domain_lo;
    vec4 domain_scale;
} u;
#ifndef VERTEX_SHADER
void main() {
    vec4 src = texture(sampler2D(src_tex, samp), v_uv);
    if (src.a <= 0.0) {
        out_color = src;
        return;
    }
    vec3 straight = clamp(src.rgb / src.a, 0.0, 1.0);
    vec3 unit = clamp((straight - u.domain_lo.rgb) * u.domain_scale.rgb, 0.0, 1.0);
    float n = u.params0.y;
    vec3 coord = (unit * (n - 1.0) + 0.5) / n;
    vec3 graded = textureLod(sampler3D(lut_tex, lut_samp), coord, 0.0).rgb;
    vec3 mixed = mix(straight, graded, u.params0.x);
    out_color = vec4(mixed * src.a, src.a);
}
#endif
