//! The projection generator behind the hidden derive: validates the item and emits every generated item.

mod context;
mod drop;
mod enums;
mod fields;
mod methods;
mod output;
mod packed;
mod refused;
mod structs;
mod unpin;

use proc_macro2::TokenStream;
use syn::{Error, Item, ItemEnum, ItemStruct, Result};

use self::context::{Context, TypeKind};
use self::enums::parse_enum;
use self::output::GenerateTokens;
use self::refused::{ensure_no_unsafe_fields, ensure_not_pin_v2};
use self::structs::parse_struct;

/// The projection items for the derive input `input`.
pub(super) fn parse_derive(input: TokenStream) -> Result<TokenStream> {
    ensure_no_unsafe_fields(&input)?;
    let mut item: Item = syn::parse2(input)?;
    if let Item::Struct(ItemStruct { attrs, .. }) | Item::Enum(ItemEnum { attrs, .. }) = &item {
        ensure_not_pin_v2(attrs)?;
    }
    let mut generate = GenerateTokens::default();
    match &mut item {
        Item::Struct(item) => {
            let ItemStruct {
                attrs,
                vis,
                ident,
                generics,
                fields,
                ..
            } = item;
            let field_types = fields.iter().map(|field| &field.ty);
            let mut cx = Context::new(attrs, vis, ident, generics, field_types, TypeKind::Struct)?;
            parse_struct(&mut cx, fields, &mut generate)?;
            Ok(generate.into_tokens(&cx))
        }
        Item::Enum(item) => {
            let ItemEnum {
                attrs,
                vis,
                ident,
                generics,
                brace_token,
                variants,
                ..
            } = item;
            let field_types = variants
                .iter()
                .flat_map(|variant| &variant.fields)
                .map(|field| &field.ty);
            let mut cx = Context::new(attrs, vis, ident, generics, field_types, TypeKind::Enum)?;
            parse_enum(&mut cx, *brace_token, variants, &mut generate)?;
            Ok(generate.into_tokens(&cx))
        }
        _ => Err(Error::new_spanned(
            item,
            "#[kelvane] attribute may only be used on structs or enums",
        )),
    }
}
