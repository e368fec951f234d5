layout(set = 0, binding = 0) uniform texture2D src_tex;
layout(set = 0, binding = 1) uniform sampler samp;
#ifndef VERTEX_SHADER
void main() {
    out_color = texture(sampler2D(src_tex, samp), v_uv);
}
#endif
