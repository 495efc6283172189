//! Must not compile: the language's own projection of a `#[pin_v2]` type pins every field,
//! while `project` hands out `&mut` to the unpinned ones, so `#[kelvane]` refuses the attribute
//! in each spelling that the compiler reads as it.
#![feature(pin_ergonomics)]
#![allow(incomplete_features)]

use kelvane::kelvane;

#[kelvane]
#[pin_v2]
pub struct Plain<T> {
    #[pin]
    pub pinned: T,
    pub unpinned: u8,
}

#[pin_v2]
#[kelvane(project = BeforeProj)]
pub enum Before<T> {
    Pinned(#[pin] T, u8),
}

#[kelvane]
#[r#pin_v2]
pub struct Raw<T> {
    #[pin]
    pub pinned: T,
}

#[kelvane]
#[cfg_attr(all(), pin_v2)]
pub struct CfgAttr<T> {
    #[pin]
    pub pinned: T,
}
