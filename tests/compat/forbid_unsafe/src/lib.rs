//! The common items in a crate that forbids `unsafe` code.
#![forbid(unsafe_code)]
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

#[path = "../../common.rs"]
pub mod common;
