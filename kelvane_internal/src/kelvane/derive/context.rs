//! The context of one derive call: the item's parts and what every projection of it shares.

use super::super::args::{Args, DropMode, ProjReplace, UnpinMode};
use crate::syntax::{
    same_name, Attribute, Error, Field, Generics, Ident, Result, Span, TokenStream, TokenTree,
    Visibility, WhereClause,
};
use crate::utils::{
    determine_lifetime_name, determine_visibility, item_type, lifetime, outlives_predicate,
    param_named, type_and_const_params, CratePath, CratePathAt, ReplaceReceiver,
};

/// The parts of the user's item that generation reads.
pub(super) struct ItemParts<'a> {
    pub(super) attributes: &'a [Attribute],
    pub(super) name: &'a Ident,
    pub(super) generics: &'a Generics,
}

/// What all generated projection types and methods share.
///
/// The projection types are items of their own, in which `Self` would name
/// them: they get the item's generics and field types with `Self` replaced
/// by the item's own type. Impls for the item take its tokens as they are.
pub(super) struct ProjectedType {
    pub(super) visibility: TokenStream,
    pub(super) mut_name: Ident,
    pub(super) ref_name: Ident,
    pub(super) own_name: Ident,
    pub(super) lifetime: TokenStream,
    /// The item's generics with `lifetime` inserted first; its where clause is the item's as written.
    pub(super) generics: Generics,
    /// The item's where clause with `$orig_ident $ty_generics: $lifetime` appended.
    pub(super) where_clause: WhereClause,
    /// The item's generics, for the owned projection type.
    pub(super) own_generics: Generics,
    /// The item's own type, which takes the place of `Self`.
    self_ty: Vec<TokenTree>,
}

impl ProjectedType {
    /// The tokens of the field type `ty` as a projection type writes it.
    pub(super) fn field_type(&self, ty: &TokenStream) -> TokenStream {
        ReplaceReceiver(&self.self_ty).replaced_type(ty)
    }
}

/// Everything one derive call knows about its item.
pub(super) struct Context<'a> {
    pub(super) item: ItemParts<'a>,
    /// The item's generics with the projection lifetime first, for the impls that bound
    /// a type by it.
    pub(super) unpin_generics: Generics,
    /// The path of the runtime crate, through which every generated path into it goes.
    pub(super) krate: CratePath,
    pub(super) projection: ProjectedType,
    /// The type of every `#[pin]` field, in visiting order.
    pub(super) pinned_field_types: Vec<&'a TokenStream>,
    pub(super) drop_mode: DropMode,
    pub(super) unpin_mode: UnpinMode,
    /// The errors of the arguments and field attributes that generation left out or replaced,
    /// emitted before the generated items.
    pub(super) rejected: Vec<Error>,
    /// The errors of arguments that exclude each other, emitted after `rejected`.
    pub(super) exclusions: Vec<Error>,
    /// The blocks that warn at unpinned `PhantomPinned` fields, each after the lint levels
    /// of its field and variant.
    pub(super) warnings: TokenStream,
    pub(super) has_project: bool,
    pub(super) has_project_ref: bool,
    pub(super) project_replace: ProjReplace,
}

impl<'a> Context<'a> {
    /// Prepares the projection names, lifetime, generics and visibility for the arguments `args`.
    ///
    /// `fields` are all fields, read only for the lifetimes that their types declare.
    pub(super) fn new(
        args: Args,
        attributes: &'a [Attribute],
        visibility: &'a Visibility,
        name: &'a Ident,
        generics: &'a Generics,
        fields: &[&Field],
    ) -> Result<Self> {
        let Args {
            drop_mode,
            unpin_mode,
            project,
            project_ref,
            project_replace,
            krate,
            exclusions,
            // The caller reports them, also when the context cannot be made.
            rejected: _,
        } = args;
        let mut rejected = Vec::new();
        ensure_impl_header(&krate, name, generics)?;

        let [project, project_ref, replace_name] = accepted_names(
            [project, project_ref, project_replace.ident().cloned()],
            name,
            generics,
            &mut rejected,
        );

        let mut lifetime_name = String::from("'pin");
        determine_lifetime_name(&mut lifetime_name, generics, fields);
        let lifetime = lifetime(&lifetime_name);

        let self_ty = item_type(name, generics).into_trees();
        let own_generics = ReplaceReceiver(&self_ty).replaced_generics(generics);
        let mut proj_generics = own_generics.clone();
        proj_generics.insert_lifetime(&lifetime);
        let mut where_clause = proj_generics
            .where_clause
            .clone()
            .unwrap_or_else(WhereClause::empty);
        where_clause.push(outlives_predicate(&self_ty, &lifetime));
        let mut unpin_generics = generics.clone();
        unpin_generics.insert_lifetime(&lifetime);

        let project_replace = match (project_replace, replace_name) {
            (ProjReplace::EnabledNamed { span, .. }, Some(ident)) => {
                ProjReplace::EnabledNamed { span, ident }
            }
            (project_replace, _) => project_replace,
        };
        let own_name = given_or_derived(project_replace.ident(), "ProjectionOwned", name);
        let projection = ProjectedType {
            visibility: determine_visibility(visibility),
            mut_name: given_or_derived(project.as_ref(), "Projection", name),
            ref_name: given_or_derived(project_ref.as_ref(), "ProjectionRef", name),
            own_name,
            lifetime,
            generics: proj_generics,
            where_clause,
            own_generics,
            self_ty,
        };

        Ok(Self {
            item: ItemParts {
                attributes,
                name,
                generics,
            },
            unpin_generics,
            krate,
            projection,
            pinned_field_types: Vec::new(),
            drop_mode,
            unpin_mode,
            rejected,
            exclusions,
            warnings: TokenStream::new(),
            has_project: project.is_some(),
            has_project_ref: project_ref.is_some(),
            project_replace,
        })
    }
}

/// The names given with `project`, `project_ref` and `project_replace`, in that order, each that
/// may not name its projection type replaced by the default name, with its error in `errors`.
///
/// A name may not be the item's own, nor a type or const parameter's, which would take the
/// projection type's place in the impls for the item, nor one that an earlier argument took.
/// In its place the default name keeps the projection and its method, so that their uses report
/// nothing more.
fn accepted_names(
    given: [Option<Ident>; 3],
    name: &Ident,
    generics: &Generics,
    errors: &mut Vec<Error>,
) -> [Option<Ident>; 3] {
    const ARGUMENTS: [&str; 3] = ["project", "project_ref", "project_replace"];
    const DEFAULT_SUFFIXES: [&str; 3] = ["Projection", "ProjectionRef", "ProjectionOwned"];
    let mut accepted: [Option<Ident>; 3] = [None, None, None];
    if matches!(given, [None, None, None]) {
        return accepted;
    }
    let params = type_and_const_params(generics);
    for (index, given_name) in given.into_iter().enumerate() {
        let Some(given_name) = given_name else {
            continue;
        };
        let mut taken_by = None;
        for (earlier, by) in accepted[..index].iter().zip(&ARGUMENTS) {
            if earlier.as_ref().is_some_and(|e| same_name(e, &given_name)) {
                taken_by = Some(by);
                break;
            }
        }
        let error = if let Some(by) = taken_by {
            Some(format!(
                "name `{given_name}` is already specified by `{by}` argument"
            ))
        } else if same_name(&given_name, name) {
            Some(format!(
                "name `{given_name}` is the same as the original type name"
            ))
        } else if param_named(&params, &given_name).is_some() {
            Some(format!(
                "name `{given_name}` is the same as the name of a generic parameter"
            ))
        } else {
            None
        };
        accepted[index] = Some(match error {
            Some(message) => {
                errors.push(Error::new_spanned(&given_name, message));
                derived_name(DEFAULT_SUFFIXES[index], name)
            }
            None => given_name,
        });
    }
    accepted
}

/// Fails when a generic parameter would take the place of a name that the impls for the item
/// write: the first segment of the crate's path, or the item's own name, which the impls
/// write with its arguments (`Foo<Foo>`).
pub(super) fn ensure_impl_header(
    krate: &CratePath,
    name: &Ident,
    generics: &Generics,
) -> Result<()> {
    let params = type_and_const_params(generics);
    krate.ensure_not_shadowed(&params)?;
    match param_named(&params, name) {
        Some(param) => Err(Error::new_spanned(
            param,
            format!(
                "generic parameter `{param}` may not have the same name as the type it is declared on"
            ),
        )),
        None => Ok(()),
    }
}

/// `__{name}{suffix}`, of the item's name without a raw prefix, at its span.
fn given_or_derived(given: Option<&Ident>, suffix: &str, name: &Ident) -> Ident {
    match given {
        Some(given) => given.clone(),
        None => derived_name(suffix, name),
    }
}

fn derived_name(suffix: &str, name: &Ident) -> Ident {
    let text = name.to_string();
    let plain = text.strip_prefix("r#").unwrap_or(&text);
    Ident::new(&format!("__{plain}{suffix}"), name.span())
}

impl Context<'_> {
    /// The runtime crate's path written at `span`, for templates whose
    /// diagnostics point at an argument.
    ///
    /// The whole template must carry the argument's span, resolution included:
    /// the compiler reports an unmet bound at its tokens only when they do not
    /// come from the derive's own expansion. A path given with `crate = ...` keeps
    /// the user's tokens and spans.
    pub(super) fn krate_at(&self, span: Span) -> CratePathAt<'_> {
        self.krate.at(span)
    }
}

#[cfg(test)]
mod tests {
    use crate::syntax::{is_name, lex, TokenStream, TokenTree};

    /// The messages of the `compile_error!`s at the top level of `output`.
    fn messages(output: &TokenStream) -> Vec<String> {
        let trees: Vec<TokenTree> = output.clone().into_iter().collect();
        trees
            .windows(3)
            .filter_map(|window| match window {
                [TokenTree::Ident(name), TokenTree::Punct(_), TokenTree::Group(group)]
                    if is_name(name, "compile_error") =>
                {
                    let literal = group.stream().to_string();
                    Some(literal.trim_matches('"').to_owned())
                }
                _ => None,
            })
            .collect()
    }

    #[test]
    fn a_rejected_name_gives_way_to_the_default_one() {
        let cases = [
            (
                "project_ref = A, project_replace = A, project = A",
                &[
                    "name `A` is already specified by `project` argument",
                    "name `A` is already specified by `project` argument",
                ][..],
                ["A", "__SProjectionRef", "__SProjectionOwned"],
            ),
            (
                "project = A, project_ref = B, project_replace = B",
                &["name `B` is already specified by `project_ref` argument"],
                ["A", "B", "__SProjectionOwned"],
            ),
            (
                "project = A, project_ref = r#A",
                &["name `r#A` is already specified by `project` argument"],
                ["A", "__SProjectionRef", ""],
            ),
            (
                "project = S, project_ref = T",
                &[
                    "name `S` is the same as the original type name",
                    "name `T` is the same as the name of a generic parameter",
                ],
                ["__SProjection", "__SProjectionRef", ""],
            ),
            // The exclusions still hold between the arguments, and come after.
            (
                "PinnedDrop, project_replace = A, project = A",
                &[
                    "name `A` is already specified by `project` argument",
                    "arguments `PinnedDrop` and `project_replace` are mutually exclusive",
                ],
                ["A", "", "__SProjectionOwned"],
            ),
            (
                "project_replace",
                &["`project_replace` argument requires a value when used on enums"],
                ["", "", "__SProjectionOwned"],
            ),
        ];
        for (args, errors, names) in cases {
            let input = format!("#[pin(__private({args}))] enum S<T> {{ A(#[pin] T) }}");
            let output = crate::kelvane::derive(lex(&input));
            assert_eq!(messages(&output), errors, "for `{args}`");
            let text = output.to_string();
            for (name, method) in names
                .iter()
                .zip(["project", "project_ref", "project_replace"])
            {
                // The template call names the projection of each method it writes.
                if !name.is_empty() {
                    assert!(
                        text.contains(&format!("{method} {name} [")),
                        "for `{args}`, `{method}` returns `{name}`: {text}"
                    );
                }
            }
        }
    }
}
