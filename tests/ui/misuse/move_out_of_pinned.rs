use std::pin::Pin;

use kelvane::kelvane;

#[kelvane(project = EnumProj)]
enum Enum<T> {
    A(#[pin] T),
}

#[kelvane]
struct Struct<T> {
    #[pin]
    pinned: T,
}

fn from_project<T>(this: Pin<&mut Struct<T>>) -> T {
    let proj = this.project();
    let value: T = *proj.pinned;
    value
}

fn from_project_ref<T>(this: Pin<&Struct<T>>) -> T {
    let proj = this.project_ref();
    *proj.pinned
}

fn from_variant<T>(this: Pin<&mut Enum<T>>) -> T {
    match this.project() {
        EnumProj::A(pinned) => *pinned,
    }
}

fn main() {}
