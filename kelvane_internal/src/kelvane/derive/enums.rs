//! Enum projection: the checks of an enum and its template call.

use super::super::args::ProjReplace;
use super::super::marker::PinMarker;
use super::context::Context;
use super::fields::{bracketed, field_list, surround, visit_fields, ProjectedFields};
use super::methods::{replace_name, Method};
use super::output::{item_lints, lint_levels, template_call, type_generics};
use super::packed::ensure_not_packed;
use crate::syntax::{Delimiter, Error, Group, Result, ToTokens, TokenStream, Variant};

/// The template call that writes the projections of an enum with `variants`.
pub(super) fn parse_enum<'a>(
    cx: &mut Context<'a>,
    brace: &Group,
    variants: &'a [Variant],
) -> Result<TokenStream> {
    if let ProjReplace::Enabled { span } = cx.project_replace {
        cx.rejected.push(Error::new(
            span,
            "`project_replace` argument requires a value when used on enums",
        ));
        // The default name stands in for the missing one, so that the calls of
        // `project_replace` report nothing more.
        let ident = cx.projection.own_name.clone();
        cx.project_replace = ProjReplace::EnabledNamed { span, ident };
    }
    ensure_not_packed(&cx.item, None)?;
    validate_enum(&PinMarker::new(&cx.krate), brace, variants)?;
    let variants = visit_variants(cx, variants)?;

    let projection = &cx.projection;
    let proj_generics = type_generics(
        &projection.generics,
        projection.where_clause.to_token_stream(),
    );
    let mut shape = TokenStream::new();
    let mut left_out = Vec::new();
    if cx.has_project {
        let (mut_name, lints) = (&projection.mut_name, item_lints(cx));
        quote_extend!(shape => project #mut_name #lints #proj_generics #variants);
    } else {
        left_out.push(Method::Project);
    }
    if cx.has_project_ref {
        // The impl generics are those of the `Clone` and `Copy` impls of the named type.
        let (ref_name, lints) = (&projection.ref_name, item_lints(cx));
        let impl_generics = bracketed(projection.generics.impl_generics());
        quote_extend! { shape =>
            project_ref #ref_name #lints #impl_generics #proj_generics #variants
        };
    } else {
        left_out.push(Method::ProjectRef);
    }
    if let (Some(own_name), Some(span)) = (cx.project_replace.ident(), cx.project_replace.span()) {
        let (replace, lints) = (replace_name(span), item_lints(cx));
        let own_generics = &projection.own_generics;
        let own_generics = type_generics(own_generics, own_generics.where_tokens());
        quote_extend! { shape =>
            project_replace #own_name #lints #replace #own_generics #variants
        };
    } else {
        left_out.push(Method::ProjectReplace);
    }
    Ok(template_call(cx, "project_enum", shape, &left_out))
}

/// Rejects an enum without variants or fields, and variants with a discriminant or a `#[pin]`.
fn validate_enum(marker: &PinMarker<'_>, brace: &Group, variants: &[Variant]) -> Result<()> {
    if variants.is_empty() {
        return Err(Error::new(
            brace.span(),
            "#[kelvane] attribute may not be used on enums without variants",
        ));
    }
    let mut has_field = false;
    for variant in variants {
        if let Some(discriminant) = &variant.discriminant {
            return Err(Error::new_spanned(
                discriminant,
                "#[kelvane] attribute may not be used on enums with discriminants",
            ));
        }
        if let Some(attr) = marker.find(&variant.attrs) {
            return Err(Error::new_spanned(
                attr,
                "#[pin] attribute may only be used on fields of structs or variants",
            ));
        }
        has_field |= !variant.fields.is_empty();
    }
    if !has_field {
        return Err(Error::new_spanned(
            &brace.stream(),
            "#[kelvane] attribute may not be used on enums with zero fields",
        ));
    }
    Ok(())
}

/// The variants as the call lists them, in one group that each projection shares.
fn visit_variants<'a>(cx: &mut Context<'a>, variants: &'a [Variant]) -> Result<TokenStream> {
    let mut list = TokenStream::new();
    for variant in variants {
        let ident = &variant.ident;
        // The variant's lint levels reach its projections.
        let lints = bracketed(lint_levels(&variant.attrs));
        let Some((fields, delim)) = field_list(&variant.fields) else {
            quote_extend!(list => #lints #ident [] [],);
            continue;
        };
        let ProjectedFields {
            pattern,
            pins,
            fields,
            delim,
        } = visit_fields(cx, Some(variant), fields, delim)?;
        let (pattern, fields) = (bracketed(pattern), surround(delim, fields));
        quote_extend!(list => #lints #ident #pattern #pins #fields,);
    }
    Ok(surround(Delimiter::Brace, list))
}
