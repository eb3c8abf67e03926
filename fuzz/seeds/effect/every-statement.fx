param float4x4[3] g_bones
param float2 g_uv = 0.5 0.25
param int g_count = 2
param bool g_on = true
param texture g_tex
sampler s0 g_tex filter=point address=clamp
sampler s1 stage0 address=mirror
vertex v
void main() { gl_Position = vec4(0.0); }
end
fragment f
void main() { frag_color = texture(s0, g_uv); }
end
technique T
pass 0 v f ZEnable=false SrcBlend=SrcAlpha DestBlend=InvSrcAlpha CullMode=None AlphaFunc=Greater
pass 1 v f
technique Empty
