layout(set = 0, binding = 0, std140) uniform Sdf {
    vec4 fill;
    vec4 stroke_color;
    vec4 lin;
    vec4 trans_opacity;  // translation, opacity, stroke width
    vec4 geo;            // shape half-extents, kind, corner radius
    vec4 star;           // points, inner fraction, quad half-extents
    vec4 grade_adj0;
    vec4 grade_adj1;
    vec4 grade_adj2;
} u;

#ifdef VERTEX_SHADER
layout(location = 0) out vec2 v_local;
void main() {
    vec2 c = quad_corner(gl_VertexIndex);
    gl_Position = quad_position(c, u.lin, u.trans_opacity);
    v_local = c * 2.0 * u.star.zw;
}
#else
layout(location = 0) in vec2 v_local;
layout(location = 0) out vec4 out_color;

float sd_capsule(vec2 p, vec2 h) {
    float radius = min(h.y, h.x);
    float straight = max(h.x - radius, 0.0);
    float qx = max(abs(p.x) - straight, 0.0);
    return sqrt(qx * qx + p.y * p.y) - radius;
}

float sd_arrow(vec2 p, vec2 h) {
    float head = min(h.y, h.x);
    float shaft = 0.4 * h.y;
    vec2 v[40];
    v[0] = vec2(h.x, 0.0);
    v[1] = vec2(h.x - head, -h.y);
    v[2] = vec2(h.x - head, -shaft);
    v[3] = vec2(-h.x, -shaft);
    v[4] = vec2(-h.x, shaft);
    v[5] = vec2(h.x - head, shaft);
    v[6] = vec2(h.x - head, h.y);
    return sd_polygon(p, v, 7);
}

void main() {
    vec2 h = u.geo.xy;
    int kind = int(u.geo.z + 0.5);
    float radius = clamp(u.geo.w, 0.0, min(h.x, h.y));
    vec2 p = v_local;
    float d;
    if (kind == 0) {
        d = sd_round_box(p, h, radius);
    } else if (kind == 1) {
        d = sd_ellipse(p, h);
    } else if (kind == 2) {
        d = sd_star(p, h, u.star.x, u.star.y, radius) - radius;
    } else if (kind == 3) {
        d = sd_capsule(p, h);
    } else if (kind == 4) {
        d = sd_arrow(p, h);
    } else {
        d = sd_heart(p, h);
    }
    float width = u.trans_opacity.w;
    float f = clamp(0.5 - d / 2.0, 0.0, 1.0) * u.fill.a;
    float s = width > 0.0 ? clamp(0.5 - (abs(d) - width / 2.0) / 2.0, 0.0, 1.0) * u.stroke_color.a : 0.0;
    float a = s + f * (1.0 - s);
    if (a <= 0.0) {
        out_color = vec4(0.0);
        return;
    }
    vec3 rgb = (u.stroke_color.rgb * s + u.fill.rgb * f * (1.0 - s)) / a;
    rgb = apply_color_grade(rgb, u.grade_adj0, u.grade_adj1, u.grade_adj2);
    out_color = vec4(rgb, a * u.trans_opacity.z);
}
#endif
