// mingw-w64's d3d12.h lacks this typedef, which the Direct3D 12 backend uses.
#include <d3d12.h>
typedef HRESULT(WINAPI* PFN_D3D12_SERIALIZE_ROOT_SIGNATURE)(const D3D12_ROOT_SIGNATURE_DESC*, D3D_ROOT_SIGNATURE_VERSION,
                                                            ID3DBlob**, ID3DBlob**);
#include "/usr/share/doc/libimgui-dev/examples/backends/imgui_impl_dx12.cpp"
