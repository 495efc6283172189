//! Must not compile: a projection would hand out `&mut` to an `unsafe` field in safe code, so
//! `#[kelvane]` refuses a struct or enum with one, at its `unsafe`. Types that start with
//! `unsafe` are fields like any other.
#![feature(unsafe_fields, unsafe_binders)]
#![allow(incomplete_features)]

use kelvane::kelvane;

#[kelvane]
pub struct Struct<T> {
    #[pin]
    pub pinned: T,
    pub unsafe unpinned: u8,
}

#[kelvane(project = EnumProj)]
pub enum Enum<T> {
    Pinned(#[pin] T),
    Named {
        #[pin]
        unsafe pinned: T,
    },
}

#[kelvane]
pub struct Types {
    #[pin]
    pub function: unsafe fn(),
    pub external: unsafe extern "C" fn(),
    pub binder: unsafe<'a> &'a u8,
}

pub fn types(this: core::pin::Pin<&mut Types>) -> &mut unsafe extern "C" fn() {
    this.project().external
}
