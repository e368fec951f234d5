// Shape mask and chroma key of the fx layer shaders.
float mask_coverage(float d, float aa) {
    return clamp(0.5 - d / (2.0 * aa), 0.0, 1.0);
}

float mask_alpha(vec2 local, vec2 half_size, float kind_id, float feather, float invert, vec2 center,
                 vec2 size, float rotation, float roundness) {
    vec2 p = local - center * (2.0 * half_size);
    float a = -rotation;
    p = vec2(cos(a) * p.x - sin(a) * p.y, sin(a) * p.x + cos(a) * p.y);
    p /= size;
    float aa = 1.0 + feather * min(half_size.x, half_size.y);
    int kind = int(kind_id + 0.5);
    float alpha;
    if (kind == 0) {
        alpha = mask_coverage(-p.x, aa);
    } else if (kind == 1) {
        alpha = mask_coverage(p.x, aa);
    } else if (kind == 2) {
        alpha = mask_coverage(sd_ellipse(p, half_size), aa);
    } else if (kind == 3) {
        alpha = mask_coverage(sd_round_box(p, half_size, roundness * 0.5 * min(half_size.x, half_size.y)), aa);
    } else if (kind == 4) {
        alpha = mask_coverage(sd_heart(p, half_size), aa);
    } else {
        alpha = mask_coverage(sd_star(p, half_size, 5.0, 0.5, 0.0), aa);
    }
    return invert > 0.5 ? 1.0 - alpha : alpha;
}

float chroma_alpha(vec3 rgb, vec3 key, float strength, float shadow) {
    float dist = length(rgb - key);
    float tol = max(0.35 * strength, 1e-4);
    float keyed = 1.0 - smoothstep(tol, tol + 0.08, dist);
    keyed *= 1.0 - shadow * (1.0 - dot(rgb, LUMA709));
    return 1.0 - keyed;
}
