//! The common items in a `#![no_std]` crate.
#![no_std]
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

#[path = "../../common.rs"]
pub mod common;
