// Direct3D 12 back end. d3d12.dll and dcomp.dll are loaded at run time so that the program
// still starts (and falls back to Vulkan) where they are missing.
//
// Implemented:
// [x] device on the first adapter (in power-preference order) that gives feature level 11.0
// [x] composition swap chain with premultiplied alpha through DirectComposition, else a window
//     swap chain (opaque); two back buffers, one fence value per frame
// [x] swap chain follows the client size given each frame (never 0 x 0)
// [x] logical draw data scaled to the swap chain's pixels (FramebufferScale), clip rectangles too
// [x] the font atlas uploaded again after the fonts were baked for another scale
// [x] RGBA textures in free slots of one shader-visible heap; release gives the slot back
// [x] d3d12.dll and dcomp.dll loaded at run time
// [ ] device removal or reset: a failed present is logged once; the device is not made again
// [ ] recovery after a failed resize: the back end stops drawing
// [ ] vsync off, tearing, HDR or wide-colour formats: presents with sync interval 1, 8-bit RGBA
#include <windows.h>

#include <d3d12.h>
#include <dcomp.h>
#include <dxgi1_6.h>
#include <wrl/client.h>

#include <imgui.h>
#include <imgui_impl_dx12.h>

#include <fmt/format.h>

#include <cstring>
#include <vector>

#include "renderer/backend_win32.h"
#include "renderer/framebuffer_scale.h"
#include "util/handle_win32.h"
#include "util/utf16_win32.h"
#include "util/log.h"

namespace vorix::renderer {
namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT kBackBuffers = 2;
constexpr UINT kSrvSlots = 64;  // slot 0 holds the font atlas
constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

using CreateDcompDeviceFn = HRESULT(WINAPI*)(IUnknown*, REFIID, void**);

std::string hr_text(HRESULT hr) { return util::hresult_code_text(static_cast<std::uint32_t>(hr)); }

using util::narrow;

HMODULE load_system_library(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

PFN_D3D12_CREATE_DEVICE load_create_device() {
    static HMODULE module = load_system_library(L"d3d12.dll");
    if (!module) return nullptr;
    return reinterpret_cast<PFN_D3D12_CREATE_DEVICE>(
        reinterpret_cast<void*>(GetProcAddress(module, "D3D12CreateDevice")));
}

// DCompositionCreateDevice2 takes no rendering device (a swap chain is the visual's content);
// the older entry point is the fallback.
CreateDcompDeviceFn load_create_dcomp_device() {
    static HMODULE module = load_system_library(L"dcomp.dll");
    if (!module) return nullptr;
    for (const char* name : {"DCompositionCreateDevice2", "DCompositionCreateDevice"})
        if (FARPROC proc = GetProcAddress(module, name))
            return reinterpret_cast<CreateDcompDeviceFn>(reinterpret_cast<void*>(proc));
    return nullptr;
}

// Adapters in the order to try: by GPU preference when DXGI 1.6 can say, software ones last.
std::vector<ComPtr<IDXGIAdapter1>> ordered_adapters(IDXGIFactory1* factory, PowerPreference preference) {
    std::vector<ComPtr<IDXGIAdapter1>> hardware, software;
    auto add = [&](ComPtr<IDXGIAdapter1> adapter) {
        DXGI_ADAPTER_DESC1 desc{};
        if (FAILED(adapter->GetDesc1(&desc))) return;
        (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE ? software : hardware).push_back(std::move(adapter));
    };
    ComPtr<IDXGIFactory6> factory6;
    if (preference != PowerPreference::Default && SUCCEEDED(factory->QueryInterface(IID_PPV_ARGS(&factory6)))) {
        const DXGI_GPU_PREFERENCE gpu = preference == PowerPreference::LowPower ? DXGI_GPU_PREFERENCE_MINIMUM_POWER
                                                                                : DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE;
        for (UINT i = 0;; ++i) {
            ComPtr<IDXGIAdapter1> adapter;
            if (FAILED(factory6->EnumAdapterByGpuPreference(i, gpu, IID_PPV_ARGS(&adapter)))) break;
            add(std::move(adapter));
        }
    } else {
        for (UINT i = 0;; ++i) {
            ComPtr<IDXGIAdapter1> adapter;
            if (FAILED(factory->EnumAdapters1(i, &adapter))) break;
            add(std::move(adapter));
        }
    }
    for (auto& adapter : software) hardware.push_back(std::move(adapter));
    return hardware;
}

class D3d12Backend final : public RenderBackend {
public:
    ~D3d12Backend() override { shutdown(); }

    Backend kind() const override { return Backend::Direct3D12; }

    std::string start(HWND hwnd, UINT width, UINT height, PowerPreference preference, bool use_composition) {
        auto create_device = load_create_device();
        if (!create_device) return "d3d12.dll is not available";
        HRESULT hr = CreateDXGIFactory1(IID_PPV_ARGS(&factory_));
        if (FAILED(hr)) return "CreateDXGIFactory1 failed: " + hr_text(hr);

        std::string last_error = "no graphics adapter";
        for (auto& adapter : ordered_adapters(factory_.Get(), preference)) {
            hr = create_device(adapter.Get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device_));
            if (SUCCEEDED(hr)) {
                DXGI_ADAPTER_DESC1 desc{};
                adapter->GetDesc1(&desc);
                adapter_name_ = narrow(desc.Description);
                break;
            }
            last_error = "D3D12CreateDevice failed: " + hr_text(hr);
        }
        if (!device_) return last_error;

        D3D12_COMMAND_QUEUE_DESC queue_desc{};
        queue_desc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
        if (FAILED(hr = device_->CreateCommandQueue(&queue_desc, IID_PPV_ARGS(&queue_))))
            return "CreateCommandQueue failed: " + hr_text(hr);

        D3D12_DESCRIPTOR_HEAP_DESC rtv_desc{};
        rtv_desc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
        rtv_desc.NumDescriptors = kBackBuffers;
        if (FAILED(hr = device_->CreateDescriptorHeap(&rtv_desc, IID_PPV_ARGS(&rtv_heap_))))
            return "CreateDescriptorHeap (RTV) failed: " + hr_text(hr);
        rtv_increment_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);

        D3D12_DESCRIPTOR_HEAP_DESC srv_desc{};
        srv_desc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
        srv_desc.NumDescriptors = kSrvSlots;
        srv_desc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
        if (FAILED(hr = device_->CreateDescriptorHeap(&srv_desc, IID_PPV_ARGS(&srv_heap_))))
            return "CreateDescriptorHeap (SRV) failed: " + hr_text(hr);
        srv_increment_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        for (UINT slot = kSrvSlots - 1; slot >= 1; --slot) free_slots_.push_back(slot);

        for (auto& frame : frames_) {
            if (FAILED(hr = device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                                            IID_PPV_ARGS(&frame.allocator))))
                return "CreateCommandAllocator failed: " + hr_text(hr);
        }
        if (FAILED(hr = device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, frames_[0].allocator.Get(),
                                                   nullptr, IID_PPV_ARGS(&list_))))
            return "CreateCommandList failed: " + hr_text(hr);
        list_->Close();
        if (FAILED(hr = device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence_))))
            return "CreateFence failed: " + hr_text(hr);
        fence_event_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!fence_event_) return "CreateEvent failed";

        std::string swap_error = create_swap_chain(hwnd, width, height, use_composition);
        if (!swap_error.empty()) return swap_error;
        create_render_targets();

        if (!ImGui_ImplDX12_Init(device_.Get(), kBackBuffers, kFormat, srv_heap_.Get(),
                                 srv_heap_->GetCPUDescriptorHandleForHeapStart(),
                                 srv_heap_->GetGPUDescriptorHandleForHeapStart()))
            return "the Dear ImGui Direct3D 12 back end could not start";
        imgui_ready_ = true;
        // Shaders and pipeline are checked now, while Vulkan can still take over; they are made
        // again on the first frame with the application's fonts.
        if (!ImGui_ImplDX12_CreateDeviceObjects()) return "the Dear ImGui Direct3D 12 pipeline could not be created";
        ImGui_ImplDX12_InvalidateDeviceObjects();
        log::info(kRendererLogTarget, "Renderer started: Direct3D 12 on adapter '{}' ({})", adapter_name_,
                  composited_ ? "composition swap chain, premultiplied alpha" : "window swap chain, opaque");
        return {};
    }

    void new_frame() override {
        ImGui_ImplDX12_NewFrame();
        // The back end makes the font texture once, in its first new frame, and never again:
        // the atlas's CPU copy can go.
        if (!fonts_released_ && ImGui::GetIO().Fonts->TexID) {
            ImGui::GetIO().Fonts->ClearTexData();
            fonts_released_ = true;
        }
    }

    void fonts_changed() override {
        wait_idle();  // frames in flight still read the old texture
        // Pipeline and font texture go; the next new frame makes them from the new atlas.
        ImGui_ImplDX12_InvalidateDeviceObjects();
        fonts_released_ = false;
    }

    void render(ImDrawData* draw_data, std::uint32_t width, std::uint32_t height) override {
        if (width == 0 || height == 0 || failed_) return;
        if (width != width_ || height != height_) resize(width, height);
        if (failed_) return;

        FrameSlot& frame = frames_[frame_index_ % kBackBuffers];
        wait_for(frame.fence_value);
        frame.allocator->Reset();
        list_->Reset(frame.allocator.Get(), nullptr);

        const UINT back = swap_chain_->GetCurrentBackBufferIndex();
        D3D12_RESOURCE_BARRIER barrier{};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition.pResource = back_buffers_[back].Get();
        barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
        barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_PRESENT;
        barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_RENDER_TARGET;
        list_->ResourceBarrier(1, &barrier);

        const float clear[4] = {kClearGrey, kClearGrey, kClearGrey, kClearAlpha};
        D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtv_handle(back);
        list_->ClearRenderTargetView(rtv, clear, 0, nullptr);
        list_->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
        ID3D12DescriptorHeap* heaps[] = {srv_heap_.Get()};
        list_->SetDescriptorHeaps(1, heaps);
        // This back end reads positions and clip rectangles as pixels.
        apply_framebuffer_scale(*draw_data);
        ImGui_ImplDX12_RenderDrawData(draw_data, list_.Get());

        barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_RENDER_TARGET;
        barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_PRESENT;
        list_->ResourceBarrier(1, &barrier);
        list_->Close();
        ID3D12CommandList* lists[] = {list_.Get()};
        queue_->ExecuteCommandLists(1, lists);

        const HRESULT hr = swap_chain_->Present(1, 0);
        if (FAILED(hr) && !present_error_logged_) {
            present_error_logged_ = true;
            log::error(kRendererLogTarget, "Direct3D 12 present failed: {}", hr_text(hr));
        }
        frame.fence_value = signal();
        ++frame_index_;
    }

    std::optional<ImTextureID> upload_texture(const std::uint8_t* rgba, std::uint32_t width,
                                              std::uint32_t height) override {
        if (!rgba || width == 0 || height == 0 || free_slots_.empty()) return std::nullopt;
        D3D12_HEAP_PROPERTIES heap{};
        heap.Type = D3D12_HEAP_TYPE_DEFAULT;
        D3D12_RESOURCE_DESC desc{};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        desc.Width = width;
        desc.Height = height;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.Format = kFormat;
        desc.SampleDesc.Count = 1;
        desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
        ComPtr<ID3D12Resource> texture;
        HRESULT hr = device_->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_COPY_DEST,
                                                      nullptr, IID_PPV_ARGS(&texture));
        if (FAILED(hr)) {
            log::warn(kRendererLogTarget, "Texture creation failed: {}", hr_text(hr));
            return std::nullopt;
        }

        const UINT pitch = (width * 4 + D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1) & ~(D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1);
        heap.Type = D3D12_HEAP_TYPE_UPLOAD;
        D3D12_RESOURCE_DESC buffer_desc{};
        buffer_desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        buffer_desc.Width = UINT64{pitch} * height;
        buffer_desc.Height = 1;
        buffer_desc.DepthOrArraySize = 1;
        buffer_desc.MipLevels = 1;
        buffer_desc.SampleDesc.Count = 1;
        buffer_desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
        ComPtr<ID3D12Resource> upload;
        hr = device_->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &buffer_desc,
                                              D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&upload));
        if (FAILED(hr)) {
            log::warn(kRendererLogTarget, "Texture upload buffer failed: {}", hr_text(hr));
            return std::nullopt;
        }
        void* mapped = nullptr;
        D3D12_RANGE none{0, 0};
        if (FAILED(upload->Map(0, &none, &mapped))) return std::nullopt;
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(mapped) + std::size_t{y} * pitch, rgba + std::size_t{y} * width * 4,
                        std::size_t{width} * 4);
        upload->Unmap(0, nullptr);

        ComPtr<ID3D12CommandAllocator> allocator;
        ComPtr<ID3D12GraphicsCommandList> list;
        if (FAILED(device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator))) ||
            FAILED(device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                              IID_PPV_ARGS(&list))))
            return std::nullopt;
        D3D12_TEXTURE_COPY_LOCATION src{};
        src.pResource = upload.Get();
        src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        src.PlacedFootprint.Footprint.Format = kFormat;
        src.PlacedFootprint.Footprint.Width = width;
        src.PlacedFootprint.Footprint.Height = height;
        src.PlacedFootprint.Footprint.Depth = 1;
        src.PlacedFootprint.Footprint.RowPitch = pitch;
        D3D12_TEXTURE_COPY_LOCATION dst{};
        dst.pResource = texture.Get();
        dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        dst.SubresourceIndex = 0;
        list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
        D3D12_RESOURCE_BARRIER barrier{};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition.pResource = texture.Get();
        barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
        barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_COPY_DEST;
        barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        list->ResourceBarrier(1, &barrier);
        list->Close();
        ID3D12CommandList* lists[] = {list.Get()};
        queue_->ExecuteCommandLists(1, lists);
        wait_for(signal());

        const UINT slot = free_slots_.back();
        free_slots_.pop_back();
        D3D12_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = kFormat;
        view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        view.Texture2D.MipLevels = 1;
        D3D12_CPU_DESCRIPTOR_HANDLE cpu = srv_heap_->GetCPUDescriptorHandleForHeapStart();
        cpu.ptr += SIZE_T{slot} * srv_increment_;
        device_->CreateShaderResourceView(texture.Get(), &view, cpu);
        D3D12_GPU_DESCRIPTOR_HANDLE gpu = srv_heap_->GetGPUDescriptorHandleForHeapStart();
        gpu.ptr += UINT64{slot} * srv_increment_;
        textures_.push_back({gpu.ptr, slot, texture});
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(gpu.ptr));
    }

    void release_texture(ImTextureID id) override {
        const auto ptr = static_cast<UINT64>(reinterpret_cast<std::uintptr_t>(id));
        for (auto it = textures_.begin(); it != textures_.end(); ++it) {
            if (it->gpu_ptr != ptr) continue;
            wait_idle();
            free_slots_.push_back(it->slot);
            textures_.erase(it);
            return;
        }
    }

private:
    struct FrameSlot {
        ComPtr<ID3D12CommandAllocator> allocator;
        UINT64 fence_value = 0;
    };
    struct Texture {
        UINT64 gpu_ptr;
        UINT slot;
        ComPtr<ID3D12Resource> resource;
    };

    std::string create_swap_chain(HWND hwnd, UINT width, UINT height, bool use_composition) {
        DXGI_SWAP_CHAIN_DESC1 desc{};
        desc.Width = width;  // never 0: a 0 x 0 swap chain is taken from the window, which can be empty
        desc.Height = height;
        desc.Format = kFormat;
        desc.SampleDesc.Count = 1;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = kBackBuffers;
        desc.Scaling = DXGI_SCALING_STRETCH;
        desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        ComPtr<IDXGIFactory2> factory2;
        HRESULT hr = factory_.As(&factory2);
        if (FAILED(hr)) return "IDXGIFactory2 is not available: " + hr_text(hr);

        ComPtr<IDXGISwapChain1> swap_chain;
        if (use_composition) {
            desc.AlphaMode = DXGI_ALPHA_MODE_PREMULTIPLIED;
            std::string why = create_composition(hwnd, factory2.Get(), desc, swap_chain);
            if (why.empty()) {
                composited_ = true;
            } else {
                log::warn(kRendererLogTarget, "Composition swap chain unavailable ({}); drawing the window opaque", why);
                swap_chain.Reset();
            }
        }
        if (!swap_chain) {
            desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
            hr = factory2->CreateSwapChainForHwnd(queue_.Get(), hwnd, &desc, nullptr, nullptr, &swap_chain);
            if (FAILED(hr)) return "CreateSwapChainForHwnd failed: " + hr_text(hr);
            factory_->MakeWindowAssociation(hwnd, DXGI_MWA_NO_ALT_ENTER);
        }
        hr = swap_chain.As(&swap_chain_);
        if (FAILED(hr)) return "IDXGISwapChain3 is not available: " + hr_text(hr);
        width_ = width;
        height_ = height;
        return {};
    }

    std::string create_composition(HWND hwnd, IDXGIFactory2* factory, const DXGI_SWAP_CHAIN_DESC1& desc,
                                   ComPtr<IDXGISwapChain1>& swap_chain) {
        auto create_dcomp = load_create_dcomp_device();
        if (!create_dcomp) return "dcomp.dll is not available";
        HRESULT hr = factory->CreateSwapChainForComposition(queue_.Get(), &desc, nullptr, &swap_chain);
        if (FAILED(hr)) return "CreateSwapChainForComposition failed: " + hr_text(hr);
        if (FAILED(hr = create_dcomp(nullptr, __uuidof(IDCompositionDevice), reinterpret_cast<void**>(dcomp_device_.GetAddressOf()))))
            return "DCompositionCreateDevice failed: " + hr_text(hr);
        if (FAILED(hr = dcomp_device_->CreateTargetForHwnd(hwnd, TRUE, &dcomp_target_)))
            return "CreateTargetForHwnd failed: " + hr_text(hr);
        if (FAILED(hr = dcomp_device_->CreateVisual(&dcomp_visual_))) return "CreateVisual failed: " + hr_text(hr);
        if (FAILED(hr = dcomp_visual_->SetContent(swap_chain.Get()))) return "SetContent failed: " + hr_text(hr);
        if (FAILED(hr = dcomp_target_->SetRoot(dcomp_visual_.Get()))) return "SetRoot failed: " + hr_text(hr);
        if (FAILED(hr = dcomp_device_->Commit())) return "Commit failed: " + hr_text(hr);
        return {};
    }

    D3D12_CPU_DESCRIPTOR_HANDLE rtv_handle(UINT index) const {
        D3D12_CPU_DESCRIPTOR_HANDLE handle = rtv_heap_->GetCPUDescriptorHandleForHeapStart();
        handle.ptr += SIZE_T{index} * rtv_increment_;
        return handle;
    }

    void create_render_targets() {
        for (UINT i = 0; i < kBackBuffers; ++i) {
            swap_chain_->GetBuffer(i, IID_PPV_ARGS(&back_buffers_[i]));
            device_->CreateRenderTargetView(back_buffers_[i].Get(), nullptr, rtv_handle(i));
        }
    }

    void resize(UINT width, UINT height) {
        wait_idle();
        for (auto& buffer : back_buffers_) buffer.Reset();
        const HRESULT hr = swap_chain_->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0);
        if (FAILED(hr)) {
            log::error(kRendererLogTarget, "Direct3D 12 swap chain resize to {}x{} failed: {}", width, height, hr_text(hr));
            failed_ = true;
            return;
        }
        width_ = width;
        height_ = height;
        create_render_targets();
    }

    UINT64 signal() {
        const UINT64 value = ++fence_last_;
        queue_->Signal(fence_.Get(), value);
        return value;
    }

    void wait_for(UINT64 value) {
        if (value == 0 || fence_->GetCompletedValue() >= value) return;
        fence_->SetEventOnCompletion(value, fence_event_.get());
        WaitForSingleObject(fence_event_.get(), INFINITE);
    }

    void wait_idle() {
        if (queue_ && fence_) wait_for(signal());
    }

    void shutdown() {
        wait_idle();
        if (imgui_ready_) ImGui_ImplDX12_Shutdown();
        imgui_ready_ = false;
        textures_.clear();
        for (auto& buffer : back_buffers_) buffer.Reset();
        swap_chain_.Reset();
        dcomp_visual_.Reset();
        dcomp_target_.Reset();
        dcomp_device_.Reset();
        fence_event_.reset();
    }

    ComPtr<IDXGIFactory1> factory_;
    ComPtr<ID3D12Device> device_;
    ComPtr<ID3D12CommandQueue> queue_;
    ComPtr<ID3D12DescriptorHeap> rtv_heap_;
    ComPtr<ID3D12DescriptorHeap> srv_heap_;
    ComPtr<ID3D12GraphicsCommandList> list_;
    ComPtr<ID3D12Fence> fence_;
    ComPtr<IDXGISwapChain3> swap_chain_;
    ComPtr<ID3D12Resource> back_buffers_[kBackBuffers];
    ComPtr<IDCompositionDevice> dcomp_device_;
    ComPtr<IDCompositionTarget> dcomp_target_;
    ComPtr<IDCompositionVisual> dcomp_visual_;
    FrameSlot frames_[kBackBuffers];
    std::vector<UINT> free_slots_;
    std::vector<Texture> textures_;
    util::KernelHandle fence_event_;
    UINT64 fence_last_ = 0;
    UINT64 frame_index_ = 0;
    UINT rtv_increment_ = 0;
    UINT srv_increment_ = 0;
    UINT width_ = 0;
    UINT height_ = 0;
    std::string adapter_name_;
    bool composited_ = false;
    bool imgui_ready_ = false;
    bool failed_ = false;
    bool fonts_released_ = false;
    bool present_error_logged_ = false;
};

}  // namespace

bool d3d12_composition_available() {
    if (!load_create_device()) return false;
    auto create_dcomp = load_create_dcomp_device();
    if (!create_dcomp) return false;
    ComPtr<IDCompositionDevice> device;
    return SUCCEEDED(create_dcomp(nullptr, __uuidof(IDCompositionDevice), reinterpret_cast<void**>(device.GetAddressOf())));
}

BackendStart start_d3d12(HWND hwnd, std::uint32_t width, std::uint32_t height, PowerPreference preference,
                         bool use_composition) {
    auto backend = std::make_unique<D3d12Backend>();
    std::string error = backend->start(hwnd, width, height, preference, use_composition);
    if (!error.empty()) return {nullptr, error};
    return {std::move(backend), {}};
}

}  // namespace vorix::renderer
